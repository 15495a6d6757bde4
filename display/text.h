#pragma once
// Small text in the 8x8 font and big text made of sprites of the blocks bank.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

struct Game;

struct SmallFont {
    uint8_t fontColour = 0;
    uint8_t height = 0;
    std::array<uint8_t, 2048> glyphs{};
};

// Reads the 2048-byte font file; a missing or short file stops the program.
void loadSmallFont(Game& game, const std::string& fileName);
void drawChar(Game& game, uint8_t code, int16_t x, int16_t y);
void drawText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t colour);
void drawShadowText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t shadowColour,
                    uint8_t textColour);
void drawBigText(Game& game, std::string_view text, int16_t y);
void drawBigNumber(Game& game, uint32_t value, int16_t x, int16_t y, bool solid);

}  // namespace zk
