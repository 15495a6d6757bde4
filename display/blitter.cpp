#include "display/blitter.h"

#include <algorithm>
#include <cstring>

#include "shell/game.h"

namespace zk {

namespace {

constexpr int kClipBytes = 40;  // columns 0..319
constexpr int kMaxShiftedBytes = kMaxSpriteWidth + 1;

// Where the visible part of a record lands. Every visible row covers `bytes` screen
// bytes from `dest` (advancing by a line per row); screen byte j of a row receives the
// 16 bits of source bytes srcStart + j - 1 and srcStart + j (source bytes outside the
// row read as 0) shifted right by `shift`. That one formula serves the three cases: no
// clipping (srcStart 0, w + 1 bytes, the last one takes the spill), the right edge
// (srcStart 0, the bytes up to column 319) and the left edge (srcStart past the skipped
// bytes, shifted left by 8 - shift, which is the same thing).
struct Clip {
    int firstRow = 0;
    int rows = 0;
    uint16_t dest = 0;
    int bytes = 0;
    int srcStart = 0;
    int shift = 0;
};

bool clipRecord(const SpriteRecord& s, int16_t x, int16_t y, uint16_t drawPage, Clip& c) {
    const int h = s.height;
    const int w = s.width;
    // Lines 0..149 only, also for a record taller than the play area that starts above it.
    const int top = y < 0 ? -y : 0;
    const int bottom = std::min(h, kPlayAreaLines - y);
    c.rows = bottom - top;
    if (c.rows <= 0) return false;
    c.firstRow = top;

    c.shift = x & 7;
    const int b = x >> 3;  // arithmetic: rounds towards minus infinity
    int column;
    if (x >= 0) {
        column = b;
        c.srcStart = 0;
        c.bytes = (b + w < kClipBytes) ? w + 1 : kClipBytes - b;
    } else {
        const int skipped = (-x - 1) / 8;
        column = 0;
        c.srcStart = skipped + 1;
        c.bytes = w - skipped;
    }
    if (c.bytes <= 0) return false;
    c.dest = static_cast<uint16_t>(drawPage + kBytesPerLine * (y + top) + column);
    return true;
}

// The screen bytes of one row of one plane, shifted into place.
inline void shiftRow(const uint8_t* row, int w, const Clip& c, uint8_t* out) {
    uint8_t padded[kMaxSpriteWidth + 2] = {};
    std::memcpy(padded + 1, row, static_cast<size_t>(w));
    const uint8_t* src = padded + c.srcStart;
    for (int j = 0; j < c.bytes; ++j) {
        const unsigned pair = (static_cast<unsigned>(src[j]) << 8) | src[j + 1];
        out[j] = static_cast<uint8_t>(pair >> c.shift);
    }
}

// Per screen byte: the bit mask set to the shifted mask bits, then a read that loads the
// latches and a write; the set/reset colour already programmed lands on the mask-1
// pixels in all four planes.
void maskPass(Vga& vga, const SpriteRecord& s, const Clip& c) {
    vga.gcSelect(gc::kBitMask);
    const uint8_t* row = s.mask + static_cast<size_t>(c.firstRow) * s.width;
    uint16_t line = c.dest;
    uint8_t bits[kMaxShiftedBytes];
    for (int r = 0; r < c.rows; ++r, row += s.width, line = static_cast<uint16_t>(line + 40)) {
        shiftRow(row, s.width, c, bits);
        vga.bitMaskedRun(line, bits, c.bytes);
    }
}

}  // namespace

void drawSprite(Game& game, const SpriteRecord& sprite, int16_t x, int16_t y) {
    // Records wider than six bytes are kept for silhouettes only.
    if (!sprite.mask || sprite.width == 0 || sprite.width > kMaxSolidWidth) return;
    Clip c;
    if (!clipRecord(sprite, x, y, game.display.drawPage, c)) return;
    Vga& vga = game.machine.vga;

    // Punch the sprite's shape out to colour 0 ...
    vga.setSetReset(0);
    vga.setEnableSetReset(0x0F);
    maskPass(vga, sprite, c);

    // ... then OR each colour plane into it. In read mode 1 with no plane compared every
    // read returns FFh, so the read both loads the latches and passes the data through.
    vga.setEnableSetReset(0x00);
    vga.setDataRotate(0x10);
    vga.setGraphicsMode(0x08);
    vga.setColorDontCare(0x00);
    vga.setBitMask(0xFF);
    vga.sequencerSelect(2);
    uint8_t bits[kMaxShiftedBytes];
    for (int k = 0; k < 4; ++k) {
        vga.sequencerData(static_cast<uint8_t>(1 << k));
        const uint8_t* row = sprite.plane(k) + static_cast<size_t>(c.firstRow) * sprite.width;
        uint16_t line = c.dest;
        for (int r = 0; r < c.rows;
             ++r, row += sprite.width, line = static_cast<uint16_t>(line + 40)) {
            shiftRow(row, sprite.width, c, bits);
            vga.maskedCopyRun(line, bits, c.bytes);
        }
    }

    vga.setDataRotate(0x00);
    vga.setGraphicsMode(0x00);
    vga.setColorDontCare(0x0F);
    vga.sequencerData(0x0F);
}

void drawSilhouette(Game& game, const SpriteRecord& sprite, int16_t x, int16_t y) {
    if (!sprite.mask || sprite.width == 0 || sprite.width > kMaxSpriteWidth) return;
    Clip c;
    if (!clipRecord(sprite, x, y, game.display.drawPage, c)) return;
    Vga& vga = game.machine.vga;
    vga.setSetReset(static_cast<uint8_t>(game.display.shadowColour & 0xFF));
    vga.setEnableSetReset(0x0F);
    maskPass(vga, sprite, c);
    vga.gcData(0xFF);  // the bit mask is still selected
    vga.setEnableSetReset(0x00);
}

void drawSprite(Game& game, const SpriteBank& bank, int index, int16_t x, int16_t y) {
    if (bank.has(index)) drawSprite(game, bank.record(index), x, y);
}

void drawSilhouette(Game& game, const SpriteBank& bank, int index, int16_t x, int16_t y) {
    if (bank.has(index)) drawSilhouette(game, bank.record(index), x, y);
}

}  // namespace zk
