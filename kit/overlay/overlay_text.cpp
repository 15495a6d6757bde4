/*
 * Draws words and darkened bands straight into a 320 x 200 picture of 0xRRGGBB pixels that the
 * caller owns. drawOverlayText places each character through drawGlyph, which clips every pixel,
 * so text may start off the picture. shade clips its rectangle once, before its loops.
 */
#include "kit/overlay/overlay_text.h"

#include <algorithm>

#include "files/file_read.h"
#include "kit/picture/scaler.h"

namespace zk {

namespace {

void drawGlyph(uint32_t* picture, const OverlayFont& font, int x, int y, uint8_t code,
               uint32_t colour) {
    const uint8_t* rows = font.glyphs.data() + static_cast<size_t>(code) * 8;
    for (int r = 0; r < 8; ++r) {
        const int py = y + r;
        if (py < 0 || py >= kPictureHeight) continue;
        for (int c = 0; c < 8; ++c) {
            const int px = x + c;
            // Bit 7 of a row byte is the leftmost pixel; clear bits leave the picture as it was.
            if (px < 0 || px >= kPictureWidth || !(rows[r] & (0x80 >> c))) continue;
            picture[py * kPictureWidth + px] = colour;
        }
    }
}

}  // namespace

std::optional<OverlayFont> loadOverlayFont(const std::filesystem::path& dataDirectory) {
    const FileRead read = readFile(dataDirectory / "kravn.fnt", 4096);
    if (!read.ok() || read.bytes.size() < 2048) return std::nullopt;
    OverlayFont font;
    std::copy_n(read.bytes.begin(), font.glyphs.size(), font.glyphs.begin());
    return font;
}

void shade(uint32_t* picture, int x, int y, int width, int height, bool deep) {
    const int x0 = std::max(x, 0), x1 = std::min(x + width, kPictureWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + height, kPictureHeight);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            uint32_t& p = picture[py * kPictureWidth + px];
            // The mask drops bits shifted in from the channel above: 0x010000 >> 2 is 0x004000,
            // which would show as green.
            p = deep ? (p >> 3) & 0x1F1F1F : (p >> 2) & 0x3F3F3F;
        }
}

void drawOverlayText(uint32_t* picture, const OverlayFont& font, int x, int y,
                     std::string_view text, uint32_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int cx = x + 8 * static_cast<int>(i);
        if (cx >= kPictureWidth) break;
        const auto code = static_cast<uint8_t>(text[i]);
        // The shadow's last column falls in the next cell, so going left to right lets the next
        // letter cover it.
        drawGlyph(picture, font, cx + 1, y + 1, code, 0x000000);
        drawGlyph(picture, font, cx, y, code, colour);
    }
}

int centredX(std::string_view text) {
    return (kPictureWidth - 8 * static_cast<int>(text.size())) / 2;
}

}  // namespace zk
