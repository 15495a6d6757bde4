#include "game/display/blitter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/display/video.h"
#include "game/state/game.h"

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

// The shifted screen bytes of every visible row of one plane of a record (or of its
// mask), row after row: a block the adapter draws in one call. A row of up to seven
// bytes is one 64-bit word, its first byte on top: shifted right into place, with the
// bytes skipped at the left edge shifted out, its screen bytes are the word's bytes from
// the top down (the byte after the row's last takes what spills out of it).
constexpr int kMaxBlockBytes = kMaxShiftedBytes * kPlayAreaLines;
// Each row is stored as a whole word, running up to seven bytes past its own.
constexpr int kBlockSlack = 8;
static_assert(kMaxSpriteWidth <= 7, "a row and its spill must fit in a word");

void shiftRows(const uint8_t* plane, int w, const Clip& c, uint8_t* out) {
    const uint8_t* row = plane + static_cast<size_t>(c.firstRow) * w;
    const int skip = 8 * c.srcStart;
    for (int r = 0; r < c.rows; ++r, row += w, out += c.bytes) {
        uint64_t word = 0;
        for (int i = 0; i < w; ++i) word = (word << 8) | row[i];
        word <<= 8 * (8 - w);
        uint64_t bytes = (word >> c.shift) << skip;
        if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
        std::memcpy(out, &bytes, sizeof bytes);
    }
}

// Per screen byte: the bit mask set to the shifted mask bits, then a read that loads the
// latches and a write; the set/reset colour already programmed lands on the mask-1
// pixels in all four planes.
void maskPass(Vga& vga, const SpriteRecord& s, const Clip& c) {
    vga.gcSelect(gc::kBitMask);
    uint8_t bits[kMaxBlockBytes + kBlockSlack];
    shiftRows(s.mask, s.width, c, bits);
    vga.bitMaskedRows(c.dest, bits, c.bytes, c.rows, kBytesPerLine);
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
    uint8_t bits[kMaxBlockBytes + kBlockSlack];
    for (int k = 0; k < 4; ++k) {
        vga.sequencerData(static_cast<uint8_t>(1 << k));
        shiftRows(sprite.plane(k), sprite.width, c, bits);
        vga.maskedCopyRows(c.dest, bits, c.bytes, c.rows, kBytesPerLine);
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
