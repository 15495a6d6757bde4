#include "game/display/text.h"

#include <algorithm>

#include "game/display/blitter.h"
#include "game/display/video.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

constexpr int kGlyphRows = 8;
constexpr size_t kFontBytes = 2048;
// Texts are length-prefixed strings of at most 255 characters.
constexpr size_t kMaxTextLength = 255;
constexpr int kBigCell = 16;

}  // namespace

void loadSmallFont(Game& game, const std::string& fileName) {
    Dos& dos = game.machine.dos;
    const int handle = dos.open(fileName);
    if (handle < 0) dataError(game, fileName, dos.openFault("file not found"));
    const uint32_t size = dos.size(handle);
    if (size != kFontBytes) {
        dos.close(handle);
        dataError(game, fileName,
                  "font is " + std::to_string(size) + " bytes, it must be exactly " +
                      std::to_string(kFontBytes) + " (256 glyphs of 8 rows)");
    }
    SmallFont& font = game.font;
    const size_t got = dos.read(handle, font.glyphs.data(), kFontBytes);
    dos.close(handle);
    if (got != kFontBytes) dataError(game, fileName, "font could not be read whole");
    font.fontColour = 4;
    font.height = kGlyphRows;
}

void drawChar(Game& game, uint8_t code, int16_t x, int16_t y) {
    const int top = y < 0 ? -y : 0;
    const int bottom = std::min(kGlyphRows, kPlayAreaLines - y);
    if (bottom - top <= 0) return;
    if (x <= -8) return;
    const int b = x >> 3;
    if (b >= 40) return;

    const uint8_t* glyph = game.font.glyphs.data() + static_cast<size_t>(code) * kGlyphRows;
    Vga& vga = game.machine.vga;
    vga.setSetReset(game.font.fontColour);
    vga.setEnableSetReset(0x0F);
    vga.gcSelect(gc::kBitMask);
    uint16_t line = static_cast<uint16_t>(game.display.drawPage + kBytesPerLine * (y + top));
    // Each row is read-modify-written a byte at a time with the bit mask selected: the set
    // bits take the set/reset colour in every plane. The adapter draws the whole glyph in
    // one call, left byte then right byte of each row.
    uint8_t bits[2 * kGlyphRows];
    int bytes = 1;
    if (x < 0) {
        const int shift = -x;
        for (int r = top; r < bottom; ++r) bits[r - top] = static_cast<uint8_t>(glyph[r] << shift);
    } else {
        const int shift = x & 7;
        line = static_cast<uint16_t>(line + b);
        // The last column has no byte to its right to spill into.
        bytes = b < 39 ? 2 : 1;
        for (int r = top; r < bottom; ++r) {
            uint8_t* row = bits + bytes * (r - top);
            row[0] = static_cast<uint8_t>(glyph[r] >> shift);
            if (bytes == 2) row[1] = static_cast<uint8_t>(glyph[r] << (8 - shift));
        }
    }
    vga.bitMaskedRows(line, bits, bytes, bottom - top, kBytesPerLine);
    vga.gcData(0xFF);
    vga.setEnableSetReset(0x00);
}

void drawText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t colour) {
    game.font.fontColour = colour;
    text = text.substr(0, std::min(text.size(), kMaxTextLength));
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t cx = x + 8 * static_cast<int32_t>(i);
        if (cx >= 320) break;  // this and every later glyph lie right of the page
        drawChar(game, static_cast<uint8_t>(text[i]), static_cast<int16_t>(cx), y);
    }
}

void drawShadowText(Game& game, std::string_view text, int16_t x, int16_t y, uint8_t shadowColour,
                    uint8_t textColour) {
    drawText(game, text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), shadowColour);
    drawText(game, text, x, y, textColour);
}

void drawBigText(Game& game, std::string_view text, int16_t y) {
    // Callers keep to 20 characters. A longer text is still centred, its ends falling off
    // both edges of the page, as far as the length of a string goes.
    text = text.substr(0, std::min(text.size(), kMaxTextLength));
    const int32_t n = static_cast<int32_t>(text.size());
    const int32_t x0 = (320 - kBigCell * n) / 2;
    const SpriteBank& bank = game.blocksBank;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        if (c == ' ') continue;
        const uint8_t u = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
        const int sprite = u + 4;
        // Past the last letter of the bank (bytes 196 and up, or a short bank) there is
        // no big character to draw.
        if (sprite >= kMaxSprites || !bank.has(sprite)) continue;
        const SpriteRecord record = bank.record(sprite);
        const int32_t cx = x0 + kBigCell * i;
        drawSilhouette(game, record, static_cast<int16_t>(cx + 3), static_cast<int16_t>(y + 3));
        drawSprite(game, record, static_cast<int16_t>(cx), y);
    }
}

void drawBigNumber(Game& game, uint32_t value, int16_t x, int16_t y, bool solid) {
    const std::string digits = std::to_string(value);
    const SpriteBank& bank = game.blocksBank;
    for (size_t i = 0; i < digits.size(); ++i) {
        const int sprite = static_cast<uint8_t>(digits[i]) + 48;  // "0".."9": 96..105
        if (!bank.has(sprite)) continue;
        const SpriteRecord record = bank.record(sprite);
        // Positions are 16-bit, as on the page.
        const auto cx = static_cast<int16_t>(x + kBigCell * static_cast<int>(i));
        if (solid)
            drawSprite(game, record, cx, y);
        else
            drawSilhouette(game, record, cx, y);
    }
}

}  // namespace zk
