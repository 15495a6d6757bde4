#pragma once
// A mission: the 10 x 32 cells of its map, what each cell holds, and the background
// built from it in video memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/state/world_state.h"

namespace zk {

struct Game;

inline constexpr int kMapColumns = 10;
inline constexpr int kMapRows = 32;
inline constexpr size_t kMissionHeaderSize = 2936;
inline constexpr size_t kFlightRecordSize = 42;
inline constexpr uint8_t kNoBlock = 255;

// "mapl" followed by the mission number in decimal.
std::string missionFileName(uint8_t n);

// Fills the map from the bytes of a mission file. Returns an empty string when the
// game can play the file, else what is wrong with it (naming the cell where there is
// one): its length, or a block that the blocks bank (blockCount sprites) lacks. Links
// outside the map and template numbers past the table are loaded as they are; the game
// guards each where it uses it.
std::string parseMission(std::span<const uint8_t> bytes, MissionMap& map, uint16_t blockCount);

void loadMission(Game& game, uint8_t n);

}  // namespace zk
