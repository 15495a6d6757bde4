#include "tools/soak/soak.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "files/file_read.h"
#include "game/flow/program.h"
#include "game/input_sound/keyboard.h"
#include "game/state/game.h"
#include "kit/audio/speaker_renderer.h"
#include "kit/run/pacing.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "tools/autopilot/play_state.h"

namespace zk::soak {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
// A screen that shows nothing new for this long, with the soak pressing what it waits
// for, has hung.
constexpr int64_t kStillNs = 60'000 * kNsPerMs;

// The player's keys: make codes, let go with the top bit set.
constexpr uint8_t kEnterKey = 0x1C, kSpaceKey = 0x39;
constexpr int64_t kKeyHeldNs = 150 * kNsPerMs;
constexpr int64_t kPatienceNs = 2'000 * kNsPerMs;

// What a search in a child process sends back ahead of its ControlBytes.
struct Plan {
    bool won = false;
    autopilot::RunEnd end = autopilot::RunEnd::OutOfFrames;
    int32_t frames = 0;
    uint16_t timePoints = 0;
    uint32_t controls = 0;
};

autopilot::SearchResult searchApart(const std::filesystem::path& dataDir, uint8_t mission,
                                    const autopilot::PlayState& start,
                                    const autopilot::SearchOptions& search);

// Plays the player's part: nothing during the attract mode, then Space at the title and
// the final picture, Enter at the results, and the autopilot's course in play. Samples
// the memory and watches the game keep going.
class SoakHost final : public Host, public GameObserver {
  public:
    explicit SoakHost(const SoakOptions& options,
                      const std::function<void(const SoakSample&)>& progress)
        : options_(options), progress_(progress), started_(std::chrono::steady_clock::now()) {}

    void attachGame(Game* game) {
        game_ = game;
        if (game_) game_->observer = this;
    }

    void poll(Machine& machine) override {
        // The sound goes where a window's would: rendered, and then let go.
        std::vector<SpeakerEvent>& log = machine.pit.speakerLog();
        for (const SpeakerEvent& e : log) speaker_.addEvent(e);
        log.clear();
        samples_.clear();
        speaker_.renderUntil(machine.now(), samples_);

        const int64_t now = machine.now();
        while (now >= nextSampleNs_) {
            takeSample(now);
            nextSampleNs_ += options_.sampleEveryMs * kNsPerMs;
        }
        if (!game_ || game_->ending) return;
        noteScreen(now);
        if (now >= options_.totalMs * kNsPerMs) {
            endedOnTime_ = true;
            throw EndRequest{};
        }
        if (now - lastFlipNs_ > kStillNs) {
            report_.findings.push_back("no page flip for 60 s of emulated time on the screen \"" +
                                       game_->screen + "\"");
            throw EndRequest{};
        }
        pressWhatTheScreenWaitsFor(machine, now);
    }

    void onFlip(Machine& machine, uint16_t /*start*/) override {
        ++flips_;
        lastFlipNs_ = machine.now();
    }

    void onMissionStart(const Game& g) override {
        const autopilot::PlayState start = autopilot::saveState(g);
        plan_ = searchApart(options_.dataDir, g.counters.mission, start, options_.search);
        planFrame_ = 0;
        game_->keyboard.controlByte = plannedControl();
    }

    void onPlayFrame(const Game& /*g*/, uint8_t /*control*/) override {
        // The byte read in this frame has been taken; the next frame reads the next one.
        ++planFrame_;
        game_->keyboard.controlByte = plannedControl();
    }

    void onMissionEnd(const Game& g) override {
        const bool won = g.counters.targetsLeft == 0 && g.counters.ships > 0;
        won ? ++missionsWon_ : ++missionsLost_;
        // A search that gave up before the mission ended foresaw no end to compare.
        const bool foreseen =
            plan_.end == autopilot::RunEnd::Won || plan_.end == autopilot::RunEnd::Lost;
        if (foreseen && (won != plan_.won || planFrame_ != static_cast<size_t>(plan_.frames) ||
                         g.counters.timePoints != plan_.timePoints)) {
            std::ostringstream s;
            s << "mission " << int{g.counters.mission} << " of game " << games_ << " ended "
              << (won ? "won" : "lost") << " after " << planFrame_ << " frames and "
              << g.counters.timePoints << " time points; its search foresaw "
              << (plan_.won ? "won" : "lost") << " after " << plan_.frames << " and "
              << plan_.timePoints;
            report_.findings.push_back(s.str());
        }
        if (report_.warmPeakKb == 0) report_.warmPeakKb = residentSize().peakKb;
    }

    // The sample at the end, and the verdict on the memory.
    SoakReport finish(Machine& machine, int exitCode) {
        takeSample(machine.now());
        report_.exitCode = exitCode;
        if (exitCode != 0)
            report_.findings.push_back("the game ended with exit code " + std::to_string(exitCode));
        if (!endedOnTime_ && report_.findings.empty())
            report_.findings.push_back("the game stopped by itself before the soak's end");
        if (options_.attractMs > 0 && demos_ == 0)
            report_.findings.push_back("the attract mode never showed its demo");
        const int64_t peak = report_.samples.back().peakResidentKb;
        if (report_.warmPeakKb > 0 && peak - report_.warmPeakKb > options_.allowedGrowthKb) {
            report_.findings.push_back("the peak resident size grew from " +
                                       std::to_string(report_.warmPeakKb) + " kB to " +
                                       std::to_string(peak) + " kB after the first mission");
        }
        return std::move(report_);
    }

  private:
    uint8_t plannedControl() const {
        // Past the end of a search that gave up, fire and hold the course.
        return planFrame_ < plan_.controls.size() ? plan_.controls[planFrame_] : kControlFire;
    }

    void noteScreen(int64_t now) {
        const std::string& screen = game_->screen;
        if (screen == lastScreen_) return;
        screenSinceNs_ = now;
        // The title leads either to the demo or, with a key, to a game; the demo passes
        // through a banner of its own on its way.
        if (lastScreen_ == "title") screen == "demo" ? ++demos_ : ++games_;
        lastScreen_ = screen;
    }

    // As a patient player would: once a screen has shown nothing new for a while, a key
    // is pressed and let go again (the final picture waits for the key to be let go).
    void pressWhatTheScreenWaitsFor(Machine& machine, int64_t now) {
        if (heldKey_ != 0) {
            if (now - keyDownNs_ >= kKeyHeldNs) {
                machine.keyboard.pushScanCode(static_cast<uint8_t>(heldKey_ | 0x80));
                heldKey_ = 0;
            }
            return;
        }
        const std::string& screen = game_->screen;
        // The results keep their ship flying while they wait; the title and the final
        // picture wait still.
        const bool waiting = screen == "mission complete" ? now - screenSinceNs_ >= kPatienceNs
                                                          : now - lastFlipNs_ >= kPatienceNs;
        if (!waiting) return;
        const bool playing = now >= options_.attractMs * kNsPerMs;
        uint8_t key = 0;
        if (screen == "mission complete") {
            key = kEnterKey;
        } else if (screen == "final" || (screen == "title" && playing)) {
            key = kSpaceKey;
        }
        if (key == 0) return;
        machine.keyboard.pushScanCode(key);
        heldKey_ = key;
        keyDownNs_ = now;
    }

    void takeSample(int64_t now) {
        SoakSample s;
        s.ms = now / kNsPerMs;
        s.screen = game_ && !game_->ending ? game_->screen : "ended";
        s.flips = flips_;
        s.demos = demos_;
        s.games = games_;
        s.missionsWon = missionsWon_;
        s.missionsLost = missionsLost_;
        const ResidentSize r = residentSize();
        s.residentKb = r.nowKb;
        s.peakResidentKb = r.peakKb;
        s.hostSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        report_.samples.push_back(s);
        if (progress_) progress_(s);
    }

    const SoakOptions& options_;
    const std::function<void(const SoakSample&)>& progress_;
    std::chrono::steady_clock::time_point started_;
    Game* game_ = nullptr;
    SpeakerRenderer speaker_;
    std::vector<int16_t> samples_;
    SoakReport report_;
    int64_t nextSampleNs_ = 0;
    int64_t lastFlipNs_ = 0;
    uint64_t flips_ = 0;
    bool endedOnTime_ = false;
    uint8_t heldKey_ = 0;
    int64_t screenSinceNs_ = 0;
    int64_t keyDownNs_ = 0;
    std::string lastScreen_;
    int demos_ = 0;
    int games_ = 0;
    int missionsWon_ = 0;
    int missionsLost_ = 0;
    autopilot::SearchResult plan_;
    size_t planFrame_ = 0;
};

// The autopilot's search, run in a child process: its machines, threads and their
// allocator arenas stay out of the memory the soak watches, which is the game's.
autopilot::SearchResult searchApart(const std::filesystem::path& dataDir, uint8_t mission,
                                    const autopilot::PlayState& start,
                                    const autopilot::SearchOptions& search) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe for the autopilot's search");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("no process for the autopilot's search");
    if (child == 0) {
        ::close(ends[0]);
        std::string out;
        try {
            const autopilot::SearchResult r =
                autopilot::searchFrom(dataDir, mission, start, autopilot::FrameKind::Play, search);
            Plan p{r.won, r.end, r.frames, r.timePoints, static_cast<uint32_t>(r.controls.size())};
            out.assign(reinterpret_cast<const char*>(&p), sizeof p);
            out.append(r.controls.begin(), r.controls.end());
        } catch (const std::exception& e) {
            out = e.what();
        }
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(ends[1], out.data() + done, out.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string in;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        in.append(buffer, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Plan p;
    if (!WIFEXITED(status) || in.size() < sizeof p)
        throw std::runtime_error("the autopilot's search failed: " + in);
    std::memcpy(&p, in.data(), sizeof p);
    if (in.size() != sizeof p + p.controls)
        throw std::runtime_error("the autopilot's search failed: " + in);
    autopilot::SearchResult r;
    r.won = p.won;
    r.end = p.end;
    r.frames = p.frames;
    r.timePoints = p.timePoints;
    r.controls.assign(in.begin() + sizeof p, in.end());
    return r;
}

int64_t statusField(const std::string& text, const std::string& name) {
    const size_t at = text.find(name + ":");
    if (at == std::string::npos) return 0;
    return std::strtoll(text.c_str() + at + name.size() + 1, nullptr, 10);
}

}  // namespace

ResidentSize residentSize() {
    const FileRead read = readFile("/proc/self/status", 1u << 20);
    const std::string text(read.bytes.begin(), read.bytes.end());
    return {statusField(text, "VmRSS"), statusField(text, "VmHWM")};
}

SoakReport runSoak(const SoakOptions& options,
                   const std::function<void(const SoakSample&)>& progress) {
    MachineConfig config;
    config.directory = options.dataDir;
    paceMachine(config, static_cast<int>(kTargetFps));
    Machine machine(config);
    // The player's records stay as they are: this "best" lives in memory.
    machine.dos.provideFile("best", {});
    machine.dos.output = [](const std::string&) {};
    SoakHost host(options, progress);
    machine.attachHost(&host);
    const int exitCode = runProgram(machine, {}, [&host](Game& game) { host.attachGame(&game); });
    host.attachGame(nullptr);
    machine.attachHost(nullptr);
    return host.finish(machine, exitCode);
}

std::string sampleHeading() {
    return "  minute  screen            flips  demos  games  won  lost  RSS kB  peak kB  "
           "host s";
}

std::string describeSample(const SoakSample& s) {
    char line[160];
    std::snprintf(line, sizeof line, "%8.1f  %-16s %7llu %6d %6d %4d %5d %7lld %8lld %7.1f",
                  static_cast<double>(s.ms) / 60'000.0, s.screen.c_str(),
                  static_cast<unsigned long long>(s.flips), s.demos, s.games, s.missionsWon,
                  s.missionsLost, static_cast<long long>(s.residentKb),
                  static_cast<long long>(s.peakResidentKb), s.hostSeconds);
    return line;
}

}  // namespace zk::soak
