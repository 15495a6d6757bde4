#pragma once
// The game's own keyboard interrupt handler: seven keys, one bit each, in the ControlByte.

#include <array>
#include <cstdint>

#include "machine/interrupts.h"

namespace zk {

struct Game;

inline constexpr uint8_t kControlUp = 0x01, kControlDown = 0x02, kControlRight = 0x04,
                         kControlLeft = 0x08, kControlFire = 0x10, kControlPause = 0x20,
                         kControlQuit = 0x40;

// Esc, Enter, Space, Left, Right, Down, Up: entry k owns the bit 40h >> k.
inline constexpr std::array<uint8_t, 7> kKeyTable = {0x01, 0x1C, 0x39, 0x4B, 0x4D, 0x50, 0x48};

struct KeyboardState {
    uint8_t controlByte = 0;
    InterruptVector savedVector;
    bool installed = false;
    // Not the original's: when armed, the next read keeps the value it returned, so a
    // trace or a recording can say what a frame of play acted on.
    bool captureNextRead = false;
    uint8_t capturedRead = 0;
};

// Reading the ControlByte is a moment at which time passes and keys arrive, like the
// memory read it was: a loop that waits for a key lets the keyboard interrupt in.
uint8_t readControlByte(Game& game);

void installKeyboard(Game& game);
void restoreKeyboard(Game& game);
void keyboardHandler(Game& game);

}  // namespace zk
