#pragma once
// The operations straight on the machine that giving it back takes: the two interrupt
// vectors, the timer's rate, the speaker and the video mode. They need nothing but the
// state, so restoreSystem, under every stop of the game, can use them; the display and
// the sound use them as their own.

#include <cstdint>

namespace zk {

struct Game;

// Sets a BIOS video mode; leaves video memory cleared, start address 0 and the mode's
// own attribute palette (and DAC on a VGA).
void setVideoMode(Game& game, uint8_t mode);
// Channel 0 of the timer: the interrupt rate (65536 is the BIOS rate).
void setTimerDivisor(Game& game, uint32_t divisor);
// The speaker off: the gate and the data bit of port 61h cleared.
void silence(Game& game);
// Interrupt 09h back to the handler the keyboard had before installKeyboard; nothing
// when the game's handler is not in place.
void restoreKeyboard(Game& game);
// Interrupt 08h back to the handler the timer had before installTimer (when the game's
// is in place), then the speaker off.
void restoreTimer(Game& game);

}  // namespace zk
