#pragma once
// The game's own keyboard interrupt handler: seven keys, one bit each, in the ControlByte.

#include <array>
#include <cstdint>

// The ControlByte read and restoreKeyboard live with the state, where the exits and
// every stop reach them; the keyboard's users find them here as ever.
#include "game/state/control_byte.h"
#include "game/state/input_sound_state.h"
#include "game/state/machine_handback.h"

namespace zk {

struct Game;

// Esc, Enter, Space, Left, Right, Down, Up: entry k owns the bit 40h >> k.
inline constexpr std::array<uint8_t, 7> kKeyTable = {0x01, 0x1C, 0x39, 0x4B, 0x4D, 0x50, 0x48};

void installKeyboard(Game& game);
void keyboardHandler(Game& game);

}  // namespace zk
