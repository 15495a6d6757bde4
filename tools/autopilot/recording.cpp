/*
 * Turns the result of a search into the text kept beside its recording, and puts bytes on disk.
 * describeRecording only builds and returns the text: a title and reason chosen by how the run
 * ended, then the key lines, among them fingerprints of three data files. Failures to read or
 * write come out as exceptions, so a data file that cannot be read leaves no text at all.
 */
#include "tools/autopilot/recording.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "files/file_read.h"
#include "files/file_write.h"
#include "game/gameplay/mission_map.h"
#include "machine/dos.h"

namespace zk::autopilot {

std::string fileFingerprint(const std::filesystem::path& file) {
    const FileRead read = readFile(file, Dos::kLargestFile);
    if (!read.ok()) throw std::runtime_error(file.string() + ": " + read.fault);
    // The XOR comes before the multiplication, and the product wraps at 64 bits; changing either
    // gives other fingerprints than those already written. With no bytes the start value itself
    // comes out, cbf29ce484222325.
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : read.bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the closing zero. Leading zeros are kept, so the length is the same for
    // every file.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

namespace {

std::string titleOf(const std::string& m, const SearchResult& r) {
    switch (r.end) {
        case RunEnd::Won:
            return "Winning recording of " + m;
        case RunEnd::Lost:
            return "Lost flight of " + m;
        case RunEnd::Stalled:
        case RunEnd::OutOfFrames:
            return "Unfinished flight of " + m;
        // Leaves the switch for the demo title below.
        case RunEnd::DemoMade:
            break;
    }
    return "Demo of " + m + ", for the attract mode";
}

// Why a flight did not win, in a sentence; empty for one that won and for a demo.
std::string whyNotWon(const SearchResult& r, const SearchOptions& options) {
    // Shared by the two endings that name a frame in mid-sentence, as in "at frame 900 with 3 of
    // 12 targets standing".
    const std::string at = "at frame " + std::to_string(r.frames) + " with " +
                           std::to_string(r.targetsLeft) + " of " + std::to_string(r.targets) +
                           " targets standing";
    switch (r.end) {
        case RunEnd::Lost:
            return "The ships ran out " + at + ".";
        case RunEnd::Stalled:
            return "Given up " + at + ": no tried future had damaged a target for " +
                   std::to_string(options.giveUpFrames) + " frames.";
        case RunEnd::OutOfFrames:
            return "Given up at the frame limit, " + at + ".";
        case RunEnd::Won:
        case RunEnd::DemoMade:
            break;
    }
    return "";
}

}  // namespace

std::string describeRecording(uint8_t mission, const std::filesystem::path& dataDir,
                              const SearchResult& r, const SearchOptions& options) {
    // Serves twice below: as the start of a key and as the name of the file to fingerprint.
    const std::string map = missionFileName(mission);
    std::ostringstream s;
    s << "# " << titleOf("mission " + std::to_string(mission), r)
      << ", made by zandork-autopilot; ";
    // A demo is played by the attract mode's own frame, which a mission replay is not.
    if (r.end == RunEnd::DemoMade)
        s << "the game plays it\n"
          << "# as its \"demo\" file when the title is left alone: zandork-headless --data DIR\n";
    else
        s << "replay it with\n"
          << "#   zandork-headless --mission " << int(mission) << " --replay FILE --data DIR\n";
    // Written before the first key line and behind a "#", so it stays part of the opening comment.
    if (const std::string why = whyNotWon(r, options); !why.empty()) s << "# " << why << "\n";
    // The cast makes the stream print a number; a uint8_t would go out as a character.
    s << "mission " << int(mission) << "\n"
      << "frames " << r.controls.size() << "\n"
      << map << "-fnv1a64 " << fileFingerprint(dataDir / map) << "\n"
      << "blocks.spr-fnv1a64 " << fileFingerprint(dataDir / "blocks.spr") << "\n"
      << "ships.spr-fnv1a64 " << fileFingerprint(dataDir / "ships.spr") << "\n"
      << "won " << (r.won ? "yes" : "no") << "\n"
      << "outcome " << runEndName(r.end) << "\n"
      << "time-points " << r.timePoints << "\n"
      << "ships-lost " << r.shipsLost << "\n"
      << "targets " << r.targets << "\n"
      << "targets-wrecked " << r.targetsWrecked << "\n"
      << "targets-left " << r.targetsLeft << "\n"
      << "enemies-released " << r.enemiesReleased << "\n"
      << "enemies-shot-down " << r.enemiesShotDown << "\n"
      << "pickups-taken " << r.pickupsTaken << "\n"
      << "frames-searched " << r.framesSearched << "\n";
    // Formatted apart from the stream, to one decimal: 95.04 gives "95.0".
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", r.seconds);
    s << "search-seconds " << secs << " (" << options.threads << " threads)\n";
    return s.str();
}

void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::string fault;
    if (!writeOutputFile(path, bytes, &fault))
        throw std::runtime_error(path.string() + ": " + fault);
}

}  // namespace zk::autopilot
