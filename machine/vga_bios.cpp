// The video services of the adapter's BIOS (interrupt 10h): setting a mode, with the
// registers, attribute palette and DAC it loads, and setting a palette register.

#include <algorithm>

#include "machine/costs.h"
#include "machine/vga.h"
#include "machine/vga_colour.h"

namespace zk {

void Vga::biosSetMode(uint8_t mode) {
    time_.spend(costs::kServiceCallNs);
    mode_ = static_cast<VideoMode>(mode);
    if (mode != 0x03 && mode != 0x0D && mode != 0x13) mode_ = VideoMode::Text;
    std::fill(memory_.begin(), memory_.end(), 0u);
    std::fill(linear_.begin(), linear_.end(), 0);
    latch_ = 0;
    gc_ = {};
    gc_[gc::kMisc] = 0x05;
    gc_[gc::kColorDontCare] = 0x0F;
    gc_[gc::kBitMask] = 0xFF;
    gcIndex_ = 0;
    mapMask_ = 0x0F;
    seqIndex_ = 0;
    crtcStart_ = 0;
    displayedStart_ = 0;
    updateDerived();
    if (mode_ == VideoMode::Linear256) {
        for (int i = 0; i < 16; ++i) attribute_[i] = static_cast<uint8_t>(i);
        if (!ega_) loadDefaultDac13();
    } else {
        // Colours 8-15 of the 16-colour modes go through attribute values 10h-17h.
        for (int i = 0; i < 16; ++i) attribute_[i] = static_cast<uint8_t>(i < 8 ? i : i + 8);
        if (!ega_) loadDefaultDacEga();
    }
}

void Vga::biosSetPaletteRegister(uint8_t reg, uint8_t value) {
    time_.spend(costs::kServiceCallNs);
    if (reg > 15) return;  // the overscan register and beyond: not shown by this model
    attribute_[reg] = value & 0x3F;
}

void Vga::loadDefaultDacEga() {
    for (int i = 0; i < 256; ++i) dac_[i] = i < 64 ? cgaColour(static_cast<uint8_t>(i)) : Rgb6{};
}

void Vga::loadDefaultDac13() {
    for (int i = 0; i < 16; ++i)
        dac_[i] = cgaColour(static_cast<uint8_t>((i & 7) | ((i & 8) << 1)));
    static constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                           0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) dac_[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
    // Nine blocks of 24 hues: three brightnesses by three saturations, each a colour
    // wheel of 24 steps, as the BIOS tables lay them out.
    static constexpr uint8_t kHi[3] = {0x3F, 0x1C, 0x10};
    int idx = 32;
    for (int level = 0; level < 3; ++level) {
        for (int sat = 0; sat < 3; ++sat) {
            int hi = kHi[level];
            int lo = sat == 0 ? 0 : (sat == 1 ? hi * 31 / 63 : hi * 45 / 63);
            for (int h = 0; h < 24; ++h) {
                int seg = h / 4, step = h % 4;
                int up = lo + (hi - lo) * step / 4, down = hi - (hi - lo) * step / 4;
                int r = 0, g = 0, b = 0;
                switch (seg) {
                    case 0:
                        b = hi;
                        r = up;
                        g = lo;
                        break;
                    case 1:
                        r = hi;
                        b = down;
                        g = lo;
                        break;
                    case 2:
                        r = hi;
                        g = up;
                        b = lo;
                        break;
                    case 3:
                        g = hi;
                        r = down;
                        b = lo;
                        break;
                    case 4:
                        g = hi;
                        b = up;
                        r = lo;
                        break;
                    default:
                        b = hi;
                        g = down;
                        r = lo;
                        break;
                }
                dac_[idx++] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                               static_cast<uint8_t>(b)};
            }
        }
    }
    for (; idx < 256; ++idx) dac_[idx] = {};
}

}  // namespace zk
