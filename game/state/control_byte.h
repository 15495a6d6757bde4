#pragma once
// The ControlByte as the game reads it: the seven keys the keyboard handler keeps, one bit
// each.

#include <cstdint>

namespace zk {

struct Game;

// Reading the ControlByte is a moment at which time passes and keys arrive, like the
// memory read it was: a loop that waits for a key lets the keyboard interrupt in.
uint8_t readControlByte(Game& game);

}  // namespace zk
