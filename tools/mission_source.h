#pragma once
// The readable form of a mission file: a legend of tile names, the 10 x 32 map drawn
// with them, the palette, and one block per cell that holds anything else (targets,
// turrets, missiles, the flying enemy it releases with its flight script written as
// named commands). See docs/source-formats.md.
//
// The source holds every byte of any mission file, sound or not, so that a file can be
// turned into source and back without a byte changing.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mission_binary.h"
#include "tools/mission_check.h"
#include "tools/mission_writer.h"
#include "tools/source_text.h"

namespace zk::tools {

// Source text to mission; the fault names the line.
SourceFault compileMissionSource(std::string_view text, MissionImage& image);

// What the mission commands read: a mission file, or a mission source (a name ending in
// ".txt") compiled on the way; a blocks bank, or its sprite source. Nothing, and *fault
// naming the file, when it cannot be used.
std::optional<std::vector<uint8_t>> readMissionOrSource(const std::filesystem::path& path,
                                                        std::string* fault);
std::optional<std::vector<uint8_t>> readBankOrSource(const std::filesystem::path& path,
                                                     std::string* fault);

}  // namespace zk::tools
