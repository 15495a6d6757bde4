#pragma once
// A mission file held against the rules the game relies on: its size and palette chunk,
// stray "CMAP" letters, the flight records, each cell's values and links, and the flight
// scripts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::tools {

// A fault of a mission file: the message names the cell, when there is one. A warning
// is a value the game loads and guards where it uses it (a link outside the map, a
// template number past the table), or one it plays as it is though no map means it (a
// gun that never fires, a target nobody sees): the map plays, but not as its author meant.
struct MissionFault {
    int cell = 0;  // 0: the file as a whole
    std::string message;
    bool warning = false;
};

// Every fault of a mission file against the rules the game relies on, and every value
// it only copes with (warnings). blockCount: the sprites of the blocks bank, when known.
std::vector<MissionFault> checkMissionFile(std::span<const uint8_t> bytes,
                                           std::optional<int> blockCount);

}  // namespace zk::tools
