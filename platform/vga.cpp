#include "platform/vga.h"

#include <algorithm>

#include "platform/costs.h"

namespace zk {

namespace {

uint8_t rotateRight(uint8_t v, unsigned n) {
    n &= 7;
    if (n == 0) return v;
    return static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}

// The way a 200-line display reads a six-bit colour value, and the 64 entries a VGA
// BIOS loads into the DAC for mode 0Dh: bits 0-2 blue, green, red at 2Ah, bit 4 adds
// 15h to all three, bits 3 and 5 are ignored; colour 6 is brown.
Rgb6 cgaColour(uint8_t v) {
    auto i = static_cast<uint8_t>(((v >> 4) & 1) * 0x15);
    Rgb6 c{static_cast<uint8_t>(((v >> 2) & 1) * 0x2A + i),
           static_cast<uint8_t>(((v >> 1) & 1) * 0x2A + i),
           static_cast<uint8_t>((v & 1) * 0x2A + i)};
    if ((v & 0x17) == 6) c.g = 0x15;  // brown, not dark yellow
    return c;
}

uint32_t toRgb8(Rgb6 c) {
    auto e = [](uint8_t x) { return static_cast<uint32_t>((x * 255 + 31) / 63); };
    return (e(c.r) << 16) | (e(c.g) << 8) | e(c.b);
}

}  // namespace

Vga::Vga(Clock& time, bool ega) : time_(time), ega_(ega), memory_(kPlaneSize), linear_(kPlaneSize) {
    gc_[gc::kColorDontCare] = 0x0F;
    gc_[gc::kBitMask] = 0xFF;
    for (int i = 0; i < 16; ++i) attribute_[i] = static_cast<uint8_t>(i);
    updateDerived();
}

namespace {

// Bit p of a register becomes byte p of a word: FFh where the bit is set.
constexpr uint32_t spreadSlow(unsigned nibble) {
    uint32_t w = 0;
    for (int p = 0; p < 4; ++p)
        if ((nibble >> p) & 1) w |= 0xFFu << (8 * p);
    return w;
}

constexpr std::array<uint32_t, 16> kSpread = [] {
    std::array<uint32_t, 16> t{};
    for (unsigned n = 0; n < 16; ++n) t[n] = spreadSlow(n);
    return t;
}();

uint32_t spread(uint8_t nibble) {
    return kSpread[nibble & 0x0F];
}

}  // namespace

void Vga::updateDerived(uint8_t index) {
    // Only the register just written can have changed; rotate and mode are used as
    // they stand.
    switch (index) {
        case gc::kSetReset:
            setReset32_ = spread(gc_[index]);
            break;
        case gc::kEnableSetReset:
            enableSetReset32_ = spread(gc_[index]);
            break;
        case gc::kColorCompare:
            colorCompare32_ = spread(gc_[index]);
            break;
        case gc::kColorDontCare:
            colorDontCare32_ = spread(gc_[index]);
            break;
        case gc::kBitMask:
            bitMask32_ = gc_[index] * 0x01010101u;
            break;
        default:
            break;
    }
}

void Vga::updateDerived() {
    mapMask32_ = spread(mapMask_);
    setReset32_ = spread(gc_[gc::kSetReset]);
    enableSetReset32_ = spread(gc_[gc::kEnableSetReset]);
    colorCompare32_ = spread(gc_[gc::kColorCompare]);
    colorDontCare32_ = spread(gc_[gc::kColorDontCare]);
    bitMask32_ = gc_[gc::kBitMask] * 0x01010101u;
}

int64_t Vga::refreshPeriodNs() const {
    return ega_ ? costs::kEgaRefreshNs : costs::kVgaRefreshNs;
}
int64_t Vga::vsyncNs() const {
    return ega_ ? costs::kEgaVsyncNs : costs::kVgaVsyncNs;
}

void Vga::sequencerWrite(uint8_t index, uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    seqIndex_ = index;
    if (index == 2) {
        mapMask_ = value & 0x0F;
        mapMask32_ = spread(mapMask_);
    }
}

void Vga::sequencerSelect(uint8_t index) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    seqIndex_ = index;
}

void Vga::sequencerData(uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    if (seqIndex_ == 2) {
        mapMask_ = value & 0x0F;
        mapMask32_ = spread(mapMask_);
    }
}

void Vga::gcWrite(uint8_t index, uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    gcIndex_ = index & 15;
    gc_[gcIndex_] = value;
    updateDerived(gcIndex_);
}

void Vga::gcSelect(uint8_t index) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    gcIndex_ = index & 15;
}

void Vga::crtcWrite(uint8_t index, uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    if (index == 0x0C) {
        crtcStart_ = static_cast<uint16_t>((crtcStart_ & 0x00FF) | (value << 8));
    } else if (index == 0x0D) {
        crtcStart_ = static_cast<uint16_t>((crtcStart_ & 0xFF00) | value);
        // The low byte is written last: the new start is complete.
        if (onStartAddressWritten) onStartAddressWritten(crtcStart_);
    }
}

uint8_t Vga::readInputStatus() {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    int64_t phase = time_.now() % refreshPeriodNs();
    uint8_t status = 0;
    if (phase < vsyncNs()) status |= 0x09;
    const bool inRetrace = (status & 0x08) != 0;
    if (inRetrace && !statusInRetrace_) ++retraceStartsSeen_;
    statusInRetrace_ = inRetrace;
    return status;
}

void Vga::dacWriteIndex(uint8_t index) {
    time_.notePortAccess();
    time_.spend(costs::kVideoPortNs);
    if (ega_) return;
    dacIndex_ = index;
    dacComponent_ = 0;
}

void Vga::dacWriteData(uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kDacComponentNs);
    if (ega_) return;
    // The DAC keeps six bits of each component and changes the entry only when blue,
    // the third of them, arrives.
    dacPending_[dacComponent_] = value & 0x3F;
    if (++dacComponent_ == 3) {
        dac_[dacIndex_] = {dacPending_[0], dacPending_[1], dacPending_[2]};
        dacComponent_ = 0;
        ++dacIndex_;
    }
}

void Vga::applyWrite(uint16_t offset, uint8_t value) {
    uint32_t out;
    switch (gc_[gc::kMode] & 3) {
        case 1:  // every enabled plane gets its latch
            out = latch_;
            break;
        default: {
            uint32_t d;
            uint32_t mask = bitMask32_;
            if ((gc_[gc::kMode] & 3) == 2) {
                d = spread(value & 0x0F);
            } else if ((gc_[gc::kMode] & 3) == 3) {
                // Write mode 3: set/reset colour, the rotated data ANDed into the bit mask.
                d = setReset32_;
                mask &= rotateRight(value, gc_[gc::kDataRotate] & 7) * 0x01010101u;
            } else {
                uint32_t rotated = rotateRight(value, gc_[gc::kDataRotate] & 7) * 0x01010101u;
                d = (rotated & ~enableSetReset32_) | (setReset32_ & enableSetReset32_);
            }
            switch ((gc_[gc::kDataRotate] >> 3) & 3) {
                case 1:
                    d &= latch_;
                    break;
                case 2:
                    d |= latch_;
                    break;
                case 3:
                    d ^= latch_;
                    break;
                default:
                    break;
            }
            out = (d & mask) | (latch_ & ~mask);
            break;
        }
    }
    memory_[offset] = (memory_[offset] & ~mapMask32_) | (out & mapMask32_);
}

void Vga::bitMaskedRun(uint16_t offset, const uint8_t* bits, int n) {
    // The fast way holds for the bit mask in the planar mode; anything else goes byte
    // by byte, which is always right.
    if (mode_ != VideoMode::Planar16 || gcIndex_ != gc::kBitMask) {
        for (int j = 0; j < n; ++j) bitMaskedByte(offset, bits, j);
        return;
    }
    // With set/reset on in every plane and no logical function, as sprites and their
    // silhouettes draw, a byte is the set/reset colour under the bits and the latches
    // elsewhere; the registers cannot change within a quiet run.
    const bool solid = (gc_[gc::kMode] & 3) == 0 && (gc_[gc::kDataRotate] & 0x1F) == 0 &&
                       enableSetReset32_ == 0xFFFFFFFFu;
    paced(
        n, costs::kVideoPortNs + 2 * costs::kVideoByteNs,
        [&](int from, int to) {
            if (!solid) {
                for (int j = from; j < to; ++j) {
                    time_.notePortAccess();
                    gc_[gc::kBitMask] = bits[j];
                    bitMask32_ = bits[j] * 0x01010101u;
                    const auto at = static_cast<uint16_t>(offset + j);
                    store(at, load(at));
                }
                return;
            }
            uint32_t* mem = memory_.data();
            const uint32_t colour = setReset32_, planes = mapMask32_;
            uint32_t latch = latch_;
            for (int j = from; j < to; ++j) {
                time_.notePortAccess();
                const auto at = static_cast<uint16_t>(offset + j);
                latch = mem[at];
                const uint32_t mask = bits[j] * 0x01010101u;
                const uint32_t out = (colour & mask) | (latch & ~mask);
                mem[at] = (latch & ~planes) | (out & planes);
            }
            latch_ = latch;
            gc_[gc::kBitMask] = bits[to - 1];
            bitMask32_ = bits[to - 1] * 0x01010101u;
        },
        [&](int j) { bitMaskedByte(offset, bits, j); });
}

void Vga::bitMaskedByte(uint16_t offset, const uint8_t* bits, int j) {
    const auto at = static_cast<uint16_t>(offset + j);
    gcData(bits[j]);
    write(at, read(at));
}

void Vga::maskedCopyRun(uint16_t offset, const uint8_t* bits, int n) {
    auto loud = [&](int j) {
        const auto at = static_cast<uint16_t>(offset + j);
        write(at, static_cast<uint8_t>(read(at) & bits[j]));
    };
    // The colour planes of a sprite: read mode 1, write mode 0 unrotated. The registers
    // cannot change within a quiet run, so they are taken once for it.
    if (mode_ != VideoMode::Planar16 || (gc_[gc::kMode] & 0x0B) != 0x08 ||
        (gc_[gc::kDataRotate] & 7) != 0) {
        paced(
            n, 2 * costs::kVideoByteNs,
            [&](int from, int to) {
                for (int j = from; j < to; ++j) {
                    const auto at = static_cast<uint16_t>(offset + j);
                    store(at, static_cast<uint8_t>(load(at) & bits[j]));
                }
            },
            loud);
        return;
    }
    paced(
        n, 2 * costs::kVideoByteNs,
        [&](int from, int to) {
            uint32_t* mem = memory_.data();
            const uint32_t compare = colorCompare32_, dontCare = colorDontCare32_;
            const uint32_t esr = enableSetReset32_, sr = setReset32_ & esr;
            const uint32_t mask = bitMask32_, planes = mapMask32_;
            const unsigned function = (gc_[gc::kDataRotate] >> 3) & 3;
            uint32_t latch = latch_;
            for (int j = from; j < to; ++j) {
                const auto at = static_cast<uint16_t>(offset + j);
                latch = mem[at];
                uint32_t differ = (latch ^ compare) & dontCare;
                differ |= differ >> 16;
                differ |= differ >> 8;
                const auto value = static_cast<uint8_t>(~differ & bits[j]);
                uint32_t d = (value * 0x01010101u & ~esr) | sr;
                if (function == 1) d &= latch;
                if (function == 2) d |= latch;
                if (function == 3) d ^= latch;
                const uint32_t out = (d & mask) | (latch & ~mask);
                mem[at] = (mem[at] & ~planes) | (out & planes);
            }
            latch_ = latch;
        },
        loud);
}

void Vga::latchCopy(uint16_t src, uint16_t dst, uint16_t count) {
    constexpr int64_t kPairNs = 2 * costs::kVideoByteNs;
    uint32_t left = count;
    while (left > 0) {
        // Pairs that end before the next event need no check in between.
        int64_t room = time_.untilNextEvent();
        uint32_t quiet = 0;
        if (mode_ == VideoMode::Planar16 && (gc_[gc::kMode] & 3) == 1 && room > 0)
            quiet = static_cast<uint32_t>(std::min<int64_t>(left, (room - 1) / kPairNs));
        for (uint32_t i = 0; i < quiet; ++i) {
            latch_ = memory_[src];
            memory_[dst] = (memory_[dst] & ~mapMask32_) | (latch_ & mapMask32_);
            src = static_cast<uint16_t>(src + 1);
            dst = static_cast<uint16_t>(dst + 1);
        }
        if (quiet > 0) time_.spend(kPairNs * quiet);
        left -= quiet;
        if (left == 0) break;
        // The pair during which something falls due goes the slow way.
        (void)read(src);
        write(dst, 0);
        src = static_cast<uint16_t>(src + 1);
        dst = static_cast<uint16_t>(dst + 1);
        --left;
    }
}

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
