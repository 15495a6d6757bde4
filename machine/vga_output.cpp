// What the monitor shows: a pixel of the planes, the colour of an attribute through
// the palette and the DAC, and the displayed page as 8-bit RGB.

#include <algorithm>
#include <array>

#include "machine/vga.h"
#include "machine/vga_colour.h"

namespace zk {

namespace {

uint32_t toRgb8(Rgb6 c) {
    auto e = [](uint8_t x) { return static_cast<uint32_t>((x * 255 + 31) / 63); };
    return (e(c.r) << 16) | (e(c.g) << 8) | e(c.b);
}

}  // namespace

int Vga::pixel(uint16_t start, int x, int y) const {
    uint32_t w = memory_[static_cast<uint16_t>(start + 40 * y + (x >> 3))];
    int bit = 7 - (x & 7);
    return static_cast<int>(((w >> bit) & 1) | ((w >> (bit + 7)) & 2) | ((w >> (bit + 14)) & 4) |
                            ((w >> (bit + 21)) & 8));
}

Rgb6 Vga::colourOfAttribute(uint8_t attr) const {
    uint8_t value = attribute_[attr & 15];
    if (ega_) return cgaColour(value);
    return dac_[value];
}

void Vga::renderDisplayed(uint32_t* out) const {
    if (mode_ == VideoMode::Text) {
        std::fill(out, out + 64000, 0u);
        return;
    }
    if (mode_ == VideoMode::Linear256) {
        std::array<uint32_t, 256> lut{};
        for (int i = 0; i < 256; ++i) lut[i] = toRgb8(ega_ ? Rgb6{} : dac_[i]);
        for (int i = 0; i < 64000; ++i) out[i] = lut[linear_[i]];
        return;
    }
    std::array<uint32_t, 16> lut{};
    for (int i = 0; i < 16; ++i) lut[i] = toRgb8(colourOfAttribute(static_cast<uint8_t>(i)));
    // spreadBits[b]: byte i is bit 7 - i of b, so four planes combine into eight
    // 4-bit pixels at once.
    static constexpr auto spreadBits = [] {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                t[b] |= static_cast<uint64_t>((b >> (7 - i)) & 1) << (8 * i);
        return t;
    }();
    for (int y = 0; y < 200; ++y) {
        uint16_t row = static_cast<uint16_t>(displayedStart_ + 40 * y);
        uint32_t* dst = out + 320 * y;
        for (int bx = 0; bx < 40; ++bx) {
            uint32_t w = memory_[static_cast<uint16_t>(row + bx)];
            uint64_t pixels = spreadBits[w & 0xFF] | (spreadBits[(w >> 8) & 0xFF] << 1) |
                              (spreadBits[(w >> 16) & 0xFF] << 2) | (spreadBits[w >> 24] << 3);
            for (int i = 0; i < 8; ++i) *dst++ = lut[(pixels >> (8 * i)) & 0x0F];
        }
    }
}

}  // namespace zk
