#pragma once
// The fingerprints of the files a mission is flown on, as a run names them, and how
// two sets differ.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/runs/run_file.h"

namespace zk {

// The mission file and both banks of directory (names matched without regard to case,
// as the game opens them), or nothing with error naming the file that cannot be read.
std::optional<RunData> hashRunData(const std::filesystem::path& directory, uint8_t mission,
                                   std::string* error = nullptr);

// Which of a mission's files differ ("ships.spr is not the file the run was flown on
// (fnv1a64 ... here, ... in the run)"), a line each; empty when none does.
std::string runDataDifference(uint8_t mission, const RunData& here, const RunData& inRun);

}  // namespace zk
