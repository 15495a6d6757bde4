#pragma once
// Drawing the port's own words over a copy of the game's picture: the game's 8x8 font
// (read from its font file, so the window speaks in the game's letters), each line with
// a shadow, on bands of the picture darkened so the words read over anything.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zk {

struct OverlayFont {
    std::array<uint8_t, 2048> glyphs{};
};

// The game's small font from its data directory; nothing when it cannot be read (the
// game itself then says why, and the window draws no words of its own).
std::optional<OverlayFont> loadOverlayFont(const std::filesystem::path& dataDirectory);

inline constexpr uint32_t kOverlayWhite = 0xFFFFFF;
inline constexpr uint32_t kOverlayYellow = 0xFFE070;
inline constexpr uint32_t kOverlayGrey = 0xB0B0B0;

// Darkens the rectangle (clipped to the 320 x 200 picture) to a quarter of its light, or
// with deep to an eighth (under a whole page of words).
void shade(uint32_t* picture, int x, int y, int width, int height, bool deep = false);
// The text from x, y, 8 pixels a character, over a black shadow one pixel right and down;
// characters past the picture's edge are left out.
void drawOverlayText(uint32_t* picture, const OverlayFont& font, int x, int y,
                     std::string_view text, uint32_t colour);
// The x at which text stands centred on the picture.
int centredX(std::string_view text);

}  // namespace zk
