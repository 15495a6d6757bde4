#pragma once
// The readable form of a mission file: a legend of tile names, the 10 x 32 map drawn
// with them, the palette, and one block per cell that holds anything else (targets,
// turrets, missiles, the flying enemy it releases with its flight script written as
// named commands). See docs/source-formats.md.
//
// The source holds every byte of any mission file, sound or not, so that a file can be
// turned into source and back without a byte changing.
//
// Including this header brings every part of the mission tool: the file
// (mission_binary.h), the source read (mission_parser.h) and written (mission_writer.h),
// and the checker (mission_check.h). What it holds itself is how the commands read their
// inputs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/mission_binary.h"
#include "tools/mission_check.h"
#include "tools/mission_parser.h"
#include "tools/mission_writer.h"

namespace zk::tools {

// What the mission commands read: a mission file, or a mission source (a name ending in
// ".txt") compiled on the way. Nothing, and *fault naming the file, when it cannot be used.
std::optional<std::vector<uint8_t>> readMissionOrSource(const std::filesystem::path& path,
                                                        std::string* fault);
// A blocks bank, or its sprite source (a name ending in ".txt") compiled on the way.
// Nothing, and *fault naming the file, when it cannot be used.
std::optional<std::vector<uint8_t>> readBankOrSource(const std::filesystem::path& path,
                                                     std::string* fault);

}  // namespace zk::tools
