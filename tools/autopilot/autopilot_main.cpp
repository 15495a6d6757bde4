// zandork-autopilot: plays a mission on the game itself until it is won or given up, and
// writes the recording with a note of what it took and how it ended.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "kit/run/standard_streams.h"
#include "tools/autopilot/planner.h"
#include "tools/autopilot/recording.h"

namespace {

// Turns the command line into a mission number, a frame kind and search options, hands them to
// searchMission, and saves what comes back as a recording and a text note named from one stem.
// Options are checked in full before the search starts, so a mistyped command exits with code 2
// and leaves no output. Progress and errors go to standard error, while the closing summary goes
// to standard output. The way the search ended then picks the exit code.
const char* kUsage =
    "usage: zandork-autopilot [options] MISSION|demo\n"
    "  MISSION             1 to 10: search a recording that wins the mission\n"
    "  demo                search a demo of mission 1 (the attract mode's frame)\n"
    "  --data DIR          the built game data (default: current directory)\n"
    "  --out DIR           where missionN.rec and missionN.txt (or demo.rec and\n"
    "                      demo.txt) are written (default: current directory)\n"
    "  --threads N         search threads (default: one per core)\n"
    "  --horizon N         frames of each tried future (default 60)\n"
    "  --frames N          give a mission up after N frames of play (default 30000)\n"
    "  --give-up N         give a mission up when no tried future has damaged a\n"
    "                      target for N frames of play (default 2100, a minute)\n"
    "  --demo-frames N     a demo's length at most, in frames (default 1600); its\n"
    "                      targets fall one by one until shortly before, and it\n"
    "                      ends three seconds after the last fell\n"
    "Writes the recording and its note whatever the outcome; the note's title says\n"
    "whether the flight won. Prints one line: mission, outcome (won, lost, stalled,\n"
    "out-of-frames), frames, time points, ships lost, frames searched, seconds.\n"
    "Exit code 0 when the mission was won (for a demo: when it was made), 3 when the\n"
    "ships ran out, 4 when it was given up (stalled or out of frames), 1 on an error.\n";

// Accepts a whole string that is a positive decimal int. Comparing end with the end of the string
// rejects trailing text: "12x" parses as 12 but stops at the x. Empty, zero, negative and
// overflowing input fail too, as does a leading plus sign, which from_chars does not take. On
// failure out may already hold the parsed number, so callers must go by the return value.
bool parseCount(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    zk::keepStandardStreamsOpen();
    namespace ap = zk::autopilot;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string dataDir = ".", outDir = ".", target;
    ap::SearchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Arguments are read left to right, so help wins only if no earlier argument was refused.
        // In "--data --help" it is taken as the directory name instead.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= args.size()) {
                std::cerr << "zandork-autopilot: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            // Advancing i here consumes the value, so the loop does not see it as a mission. The
            // reference a still names the option, because args never changes.
            const std::string& v = args[++i];
            bool ok = true;
            if (a == "--data") {
                dataDir = v;
            } else if (a == "--out") {
                outDir = v;
            } else if (a == "--threads") {
                ok = parseCount(v, options.threads);
            } else if (a == "--horizon") {
                ok = parseCount(v, options.horizon);
            } else if (a == "--frames") {
                ok = parseCount(v, options.maxFrames);
            } else if (a == "--give-up") {
                ok = parseCount(v, options.giveUpFrames);
            } else if (a == "--demo-frames") {
                // One frame is too short: the search flies at most demoFrames - 1 frames and then
                // appends a quit byte. With 1600 that is up to 1599 flown frames plus the quit.
                ok = parseCount(v, options.demoFrames) && options.demoFrames > 1;
            } else {
                std::cerr << "zandork-autopilot: unknown option " << a << "\n" << kUsage;
                return 2;
            }
            if (!ok) {
                std::cerr << "zandork-autopilot: " << a << " wants a count, not \"" << v << "\"\n";
                return 2;
            }
            continue;
        }
        if (!target.empty()) {
            std::cerr << "zandork-autopilot: one mission at a time\n" << kUsage;
            return 2;
        }
        target = a;
    }
    int mission = 0;
    const bool demo = target == "demo";
    // A missing target is still an empty string here, which parseCount refuses, so it gets this
    // message too.
    if (!demo && (!parseCount(target, mission) || mission > 10)) {
        std::cerr << "zandork-autopilot: name a mission 1 to 10, or demo\n" << kUsage;
        return 2;
    }
    if (demo) mission = 1;
    // hardware_concurrency may return 0 when the core count is unknown; the max keeps at least one
    // search thread.
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    options.threads = threads;

    try {
        const auto kind = demo ? ap::FrameKind::Demo : ap::FrameKind::Play;
        // The narrowing loses nothing, since mission is within 1 to 10 by now.
        const auto m = static_cast<uint8_t>(mission);
        ap::SearchResult r =
            ap::searchMission(dataDir, m, kind, options, [&](const std::string& line) {
                std::cerr << (demo ? "demo" : "mission " + std::to_string(mission)) << ": " << line
                          << "\n";
            });
        // A demo flies mission 1 but has its own stem, so it does not overwrite mission1.rec.
        const std::string stem = demo ? "demo" : "mission" + std::to_string(mission);
        const std::filesystem::path out(outDir);
        // The recording is written before the note is composed. If a later step throws, the exit
        // code is 1 although the new recording may already be in place.
        ap::writeFileAtomically(out / (stem + ".rec"), r.controls);
        const std::string note = ap::describeRecording(m, dataDir, r, options);
        ap::writeFileAtomically(out / (stem + ".txt"),
                                std::vector<uint8_t>(note.begin(), note.end()));
        std::printf(
            "%s: %s, %d frames, %u time points, %d ships lost, %d of %d targets wrecked, "
            "%d enemies released, %d shot down, %d pickups, %llu frames searched, "
            "%.1f s\n",
            stem.c_str(), ap::runEndName(r.end), r.frames, static_cast<unsigned>(r.timePoints),
            r.shipsLost, r.targetsWrecked, r.targets, r.enemiesReleased, r.enemiesShotDown,
            r.pickupsTaken, static_cast<unsigned long long>(r.framesSearched), r.seconds);
        // Without a default case, compilers that check enum switches can point out a RunEnd added
        // later. Until it is handled, such a value would fall through to 4.
        switch (r.end) {
            case ap::RunEnd::Won:
            case ap::RunEnd::DemoMade:
                return 0;
            case ap::RunEnd::Lost:
                return 3;
            case ap::RunEnd::Stalled:
            case ap::RunEnd::OutOfFrames:
                break;
        }
        return 4;
    } catch (const std::exception& e) {
        std::cerr << "zandork-autopilot: " << e.what() << "\n";
        return 1;
    }
}
