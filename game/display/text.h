#pragma once
// Small text in the 8x8 font and big text made of sprites of the blocks bank.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/state/display_state.h"

namespace zk {

struct Game;

// Reads the 2048-byte font file; a missing or short file stops the program.
void loadSmallFont(Game& game, const std::string& fileName);
// Glyph code in the font colour at pixel x, y of the draw page, clipped to the play area;
// leaves set/reset disabled and the bit mask open.
void drawChar(Game& game, uint8_t code, int16_t x, int16_t y);
// Up to 255 characters 8 pixels apart from x, y in colour, which stays the font colour;
// the characters past the right edge are not drawn.
void drawText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t colour);
// The text in shadowColour one pixel right and down, then in textColour over it.
void drawShadowText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t shadowColour,
                    uint8_t textColour);
// Big letters of the blocks bank, 16 pixels apart, centred on the page at line y, each
// over its silhouette 3 pixels right and down. Letters are taken as capitals; a
// character the bank has no sprite for is left as a gap.
void drawBigText(Game& game, std::string_view text, int16_t y);
// The decimal digits of value from x, y, 16 pixels apart: as sprites when solid, else as
// silhouettes in the shadow colour.
void drawBigNumber(Game& game, uint32_t value, int16_t x, int16_t y, bool solid);

}  // namespace zk
