#pragma once
// Kept runs: the flight of every best time, beside "best" in a folder of its own
// ("runs/missionN.run" in the game's directory), kept by the rules "best" is kept by:
// under the lock every game takes on the directory, merged with what another game
// kept meanwhile (the lower time stays; an equal one leaves the older run), put in
// place whole, never through a link or over what is not a regular file, and nothing
// that is not a run of ours replaced.

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/file_lock.h"
#include "kit/runs/run_file.h"

namespace zk {

inline constexpr const char* kRunsFolder = "runs";

// "missionN.run".
std::string runFileName(uint8_t mission);
// Where the run of a mission is kept in the game's directory.
std::filesystem::path keptRunPath(const std::filesystem::path& directory, uint8_t mission);

struct RunKeeping {
    enum class Outcome : uint8_t {
        Kept,     // the run is in place
        Faster,   // a run as fast or faster was kept already; it stays
        NotKept,  // fault says why; what was there is as it was
    };
    Outcome outcome = Outcome::NotKept;
    std::string fault;    // "NAME: why", for a message
    std::string warning;  // kept, but the player should hear of this (no lock to be had)
};

// Keeps run as its mission's run in directory (the game's), unless one at least as
// fast is there. flockCall: a test's failing flock.
RunKeeping keepRun(const std::filesystem::path& directory, const Run& run,
                   const LockWait& wait = {}, FlockCall flockCall = nullptr);

}  // namespace zk
