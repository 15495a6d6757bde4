#pragma once
// Proving a run: it is played on the data of a directory, and stands when the mission
// is won in exactly the frames and time points it claims, on the very files it was
// flown on. And a mission recording made into a run, by playing it.

#include <filesystem>
#include <optional>
#include <string>

#include "kit/runs/run_file.h"

namespace zk {

struct RunVerdict {
    // 0 verified; 1 the data cannot be read; 3 a data file differs; 4 the run does not
    // win as it claims.
    int exitCode = 1;
    // "mission 3 in 39 time points, verified on this data", or what differs.
    std::string message;
    bool verified() const { return exitCode == 0; }
};

RunVerdict verifyRun(const Run& run, const std::filesystem::path& directory);

// The run a mission recording flies when played on the data of directory (a game of
// that mission alone), or nothing with error set when it cannot be read or does not
// win.
std::optional<Run> runFromRecording(const std::string& path, uint8_t mission,
                                    const std::filesystem::path& directory,
                                    std::string* error = nullptr);

}  // namespace zk
