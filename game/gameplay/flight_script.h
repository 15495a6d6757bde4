#pragma once
// The flight scripts of a mission as the enemies read them: the 320 entries of 41
// bytes lie back to back, and a script that runs past its own bytes reads on into the
// entries after it (or, going back, the ones before it).

#include <cstdint>
#include <string>
#include <vector>

#include "game/gameplay/mission_map.h"

namespace zk {

inline constexpr int kScriptBytes = 41;
// The first command byte; bytes 0 and 1 are the template and the hit points.
inline constexpr uint8_t kFirstCommand = 2;
// A script position is one byte, so a chain of jumps longer than this has come back to
// a jump it took before and can never reach a command.
inline constexpr int kMaxJumps = 256;

// Script opcodes below 1 (1..127 fly straight for that many frames).
inline constexpr int8_t kJump = -1, kFire = -2, kTurnClockwise = -3, kTurnCounterClockwise = -4;

// Byte pos of entry script, read as the table lies in memory: positions outside 0..40
// read the neighbouring entries; anything outside the whole table reads 0.
int8_t scriptByte(const MissionMap& map, int script, int pos);

// What a script does that the game has to bound: a turn whose rate is 0, a chain of
// jumps that never reaches a command, or a command that reads past its own 41 bytes.
struct ScriptFault {
    int cell = 0;
    int position = 0;  // the byte that causes it
    std::string what;
};

// Walks the script of one cell the way an enemy reads it, from its first command until
// it stops or comes back to a command it has read, and lists what it would hit. Cells
// that release no enemy are not looked at.
std::vector<ScriptFault> findScriptFaults(const MissionMap& map, int cell);

}  // namespace zk
