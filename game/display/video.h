#pragma once
// The map of video memory in the 16-colour planar mode, page flips and the handful of
// register-level operations every screen uses.

#include <cstdint>

// setVideoMode lives with the state, where giving the machine back reaches it; the
// display's users find it here as ever.
#include "game/state/display_state.h"
#include "game/state/machine_handback.h"

namespace zk {

struct Game;

inline constexpr uint16_t kPage0 = 0;
inline constexpr uint16_t kPage1 = 8000;
inline constexpr uint16_t kPictureScratch = 16000;
inline constexpr uint16_t kBackgroundStore = 20000;
inline constexpr uint16_t kBytesPerLine = 40;
inline constexpr uint16_t kPlayAreaBytes = 6000;  // lines 0..149
inline constexpr int kPlayAreaLines = 150;

// Flips to the page at offset: the start address goes out with interrupts off and is
// shown from the next retrace on. A paced machine holds the game here until it is due.
void setDisplayStart(Game& game, uint16_t offset);
// Returns as a vertical retrace begins; one already under way is waited out first.
void waitRetrace(Game& game);
// Copies the play area's 6000 bytes from source to the draw page, all four planes at
// once through the latches; leaves every plane enabled and read and write mode 0.
void copyBackground(Game& game, uint16_t source);
// Sets attribute register reg (0..15) to value through the BIOS, with interrupts off.
void setEgaPaletteRegister(Game& game, uint8_t reg, uint8_t value);
// Sets DAC entry index to red, green, blue (0..63), with interrupts off. On an EGA it
// only takes the time the colour would have cost.
void setDacEntry(Game& game, uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Colour 0 over the play area's 6000 bytes at offset, or the 48000 bytes from the picture
// scratch to the end of memory, in the planes and bits the registers enable; both leave
// set/reset 0 and disabled.
void clearPlayArea(Game& game, uint16_t offset);
void clearBackgroundStore(Game& game);
// A box on the draw page from line yTop to yBottom and byte xByte to xByte + widthBytes:
// a one-pixel frame of frameColour at its outer edges, filled with fillColour. Leaves
// set/reset disabled and the bit mask open.
void drawFramedBox(Game& game, int16_t xByte, int16_t yTop, int16_t widthBytes, int16_t yBottom,
                   uint8_t frameColour, uint8_t fillColour);

}  // namespace zk
