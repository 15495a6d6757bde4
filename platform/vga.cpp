#include "platform/vga.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Steps [from, to) of a block of rows (row r at offset + pitch * r, `bytes` steps long),
// in pieces whose addresses follow one another without wrapping past 65535:
// piece(at, j, len) for the len steps from step j on, at addresses at..at+len-1.
template <class Piece>
void forEachPiece(uint16_t offset, int bytes, uint16_t pitch, int from, int to, Piece piece) {
    int row = from / bytes;
    int column = from % bytes;
    int j = from;
    while (j < to) {
        int left = std::min(bytes - column, to - j);
        auto at = static_cast<uint16_t>(offset + static_cast<uint32_t>(pitch) * row + column);
        while (left > 0) {
            const int len = std::min(left, Vga::kPlaneSize - at);
            piece(at, j, len);
            j += len;
            left -= len;
            at = static_cast<uint16_t>(at + len);
        }
        ++row;
        column = 0;
    }
}

uint16_t addressOfStep(uint16_t offset, int bytes, uint16_t pitch, int j) {
    return static_cast<uint16_t>(offset + static_cast<uint32_t>(pitch) * (j / bytes) + j % bytes);
}

// What each step of a block does to its word of the four planes, given its bits, with
// the registers taken once for a quiet stretch.
//
// A sprite's mask or a glyph: with set/reset on in every plane, no rotation and no
// logical function, the set/reset colour lands under the bits in the enabled planes and
// the latches (what was read) stay elsewhere.
struct SolidMaskStep {
    uint32_t colour, planes;
    void operator()(uint32_t& word, uint8_t bits) const {
        const uint32_t under = (bits * 0x01010101u) & planes;
        word ^= (word ^ colour) & under;
    }
};

// A masked copy in read mode 1 and unrotated write mode 0: the colour compare of what
// was read, ANDed with the bits, as the data of the write.
template <unsigned kFunction>
struct CompareWriteStep {
    uint32_t compare, dontCare, keepData, setReset, bitMask, planes;
    void operator()(uint32_t& word, uint8_t bits) const {
        const uint32_t latch = word;
        uint32_t differ = (latch ^ compare) & dontCare;
        differ |= differ >> 16;
        differ |= differ >> 8;
        const auto value = static_cast<uint8_t>(~differ & bits);
        uint32_t d = ((value * 0x01010101u) & keepData) | setReset;
        if constexpr (kFunction == 1) d &= latch;
        if constexpr (kFunction == 2) d |= latch;
        if constexpr (kFunction == 3) d ^= latch;
        const uint32_t out = (d & bitMask) | (latch & ~bitMask);
        word = (latch & ~planes) | (out & planes);
    }
};

// The same for a sprite's colour plane as the game draws it (no plane compared, so
// every read gives FFh; no set/reset; every bit; OR): the bits ORed into the enabled
// planes.
struct OrPlaneStep {
    uint32_t planes;
    void operator()(uint32_t& word, uint8_t bits) const { word |= (bits * 0x01010101u) & planes; }
};

// Rows of a width the compiler knows, so that each row is a few straight instructions.
template <int kBytes, class Step>
void rowsOf(uint32_t* mem, const uint8_t* bits, int rows, uint16_t pitch, Step step) {
    for (int r = 0; r < rows; ++r, mem += pitch, bits += kBytes)
        for (int i = 0; i < kBytes; ++i) step(mem[i], bits[i]);
}

// Does step to the word of each of steps [from, to) of a block, in order, and gives the
// word the last of them read (its latches).
template <class Step>
uint32_t applySteps(uint32_t* mem, uint16_t offset, const uint8_t* bits, int bytes, int rows,
                    uint16_t pitch, int from, int to, Step step) {
    const uint32_t end = offset + static_cast<uint32_t>(pitch) * (rows - 1) + bytes;
    if (from == 0 && to == bytes * rows && end <= Vga::kPlaneSize &&
        (rows == 1 || pitch >= bytes)) {
        // The whole block, no row wrapping or lying over another: no step reads what an
        // earlier one wrote, so the last read finds what is there now.
        const uint32_t latch = mem[end - 1];
        uint32_t* at = mem + offset;
        switch (bytes) {
            case 1:
                rowsOf<1>(at, bits, rows, pitch, step);
                break;
            case 2:
                rowsOf<2>(at, bits, rows, pitch, step);
                break;
            case 3:
                rowsOf<3>(at, bits, rows, pitch, step);
                break;
            case 4:
                rowsOf<4>(at, bits, rows, pitch, step);
                break;
            case 5:
                rowsOf<5>(at, bits, rows, pitch, step);
                break;
            case 6:
                rowsOf<6>(at, bits, rows, pitch, step);
                break;
            case 7:
                rowsOf<7>(at, bits, rows, pitch, step);
                break;
            case 8:
                rowsOf<8>(at, bits, rows, pitch, step);
                break;
            default:
                for (int r = 0; r < rows; ++r, at += pitch, bits += bytes)
                    for (int i = 0; i < bytes; ++i) step(at[i], bits[i]);
                break;
        }
        return latch;
    }
    uint32_t latch = 0;
    forEachPiece(offset, bytes, pitch, from, to, [&](uint16_t at, int j, int len) {
        // No earlier step of a piece lies at the address of its last.
        latch = mem[at + len - 1];
        uint32_t* __restrict words = mem + at;
        const uint8_t* __restrict b = bits + j;
        for (int i = 0; i < len; ++i) step(words[i], b[i]);
    });
    return latch;
}

void latchCopyApart(uint32_t* __restrict to, const uint32_t* __restrict from, int n,
                    uint32_t planes) {
    if (planes == 0xFFFFFFFFu) {
        std::memcpy(to, from, static_cast<size_t>(n) * sizeof(uint32_t));
        return;
    }
    for (int i = 0; i < n; ++i) to[i] = (to[i] & ~planes) | (from[i] & planes);
}

}  // namespace

void Vga::bitMaskedRows(uint16_t offset, const uint8_t* bits, int bytes, int rows, uint16_t pitch) {
    if (bytes <= 0 || rows <= 0) return;
    paced(
        bytes * rows, costs::kVideoPortNs + 2 * costs::kVideoByteNs,
        [&](int from, int to) {
            // The registers cannot change within a quiet stretch, so they are looked at
            // once for it. With the bit mask selected and set/reset on in every plane, as
            // sprites, silhouettes and glyphs draw, a byte depends on its bits alone.
            const bool solid = mode_ == VideoMode::Planar16 && gcIndex_ == gc::kBitMask &&
                               (gc_[gc::kMode] & 3) == 0 && (gc_[gc::kDataRotate] & 0x1F) == 0 &&
                               enableSetReset32_ == 0xFFFFFFFFu;
            if (!solid) {
                for (int j = from; j < to; ++j)
                    bitMaskedStepUntimed(addressOfStep(offset, bytes, pitch, j), bits[j]);
                return;
            }
            for (int j = from; j < to; ++j) time_.notePortAccess();
            latch_ = applySteps(memory_.data(), offset, bits, bytes, rows, pitch, from, to,
                                SolidMaskStep{setReset32_, mapMask32_});
            gc_[gc::kBitMask] = bits[to - 1];
            bitMask32_ = bits[to - 1] * 0x01010101u;
        },
        [&](int j) { bitMaskedByte(addressOfStep(offset, bytes, pitch, j), bits[j]); });
}

void Vga::maskedCopyRows(uint16_t offset, const uint8_t* bits, int bytes, int rows,
                         uint16_t pitch) {
    if (bytes <= 0 || rows <= 0) return;
    paced(
        bytes * rows, 2 * costs::kVideoByteNs,
        [&](int from, int to) {
            // The colour planes of a sprite: read mode 1, write mode 0 unrotated. The
            // registers cannot change within a quiet stretch, so they are taken once.
            if (mode_ != VideoMode::Planar16 || (gc_[gc::kMode] & 0x0B) != 0x08 ||
                (gc_[gc::kDataRotate] & 7) != 0) {
                for (int j = from; j < to; ++j) {
                    const uint16_t at = addressOfStep(offset, bytes, pitch, j);
                    store(at, static_cast<uint8_t>(load(at) & bits[j]));
                }
                return;
            }
            uint32_t* mem = memory_.data();
            const unsigned function = (gc_[gc::kDataRotate] >> 3) & 3;
            if (function == 2 && colorDontCare32_ == 0 && enableSetReset32_ == 0 &&
                bitMask32_ == 0xFFFFFFFFu) {
                latch_ = applySteps(mem, offset, bits, bytes, rows, pitch, from, to,
                                    OrPlaneStep{mapMask32_});
                return;
            }
            auto with = [&](auto step) {
                step.compare = colorCompare32_;
                step.dontCare = colorDontCare32_;
                step.keepData = ~enableSetReset32_;
                step.setReset = setReset32_ & enableSetReset32_;
                step.bitMask = bitMask32_;
                step.planes = mapMask32_;
                latch_ = applySteps(mem, offset, bits, bytes, rows, pitch, from, to, step);
            };
            switch (function) {
                case 1:
                    with(CompareWriteStep<1>{});
                    break;
                case 2:
                    with(CompareWriteStep<2>{});
                    break;
                case 3:
                    with(CompareWriteStep<3>{});
                    break;
                default:
                    with(CompareWriteStep<0>{});
                    break;
            }
        },
        [&](int j) {
            const uint16_t at = addressOfStep(offset, bytes, pitch, j);
            write(at, static_cast<uint8_t>(read(at) & bits[j]));
        });
}

void Vga::latchCopy(uint16_t src, uint16_t dst, uint16_t count) {
    constexpr int64_t kPairNs = 2 * costs::kVideoByteNs;
    uint32_t left = count;
    while (left > 0) {
        // Pairs that end before the next event need no check in between.
        const int64_t room = time_.untilNextEvent();
        uint32_t quiet = 0;
        if (mode_ == VideoMode::Planar16 && (gc_[gc::kMode] & 3) == 1 && room > 0)
            quiet = static_cast<uint32_t>(std::min<int64_t>(left, (room - 1) / kPairNs));
        if (quiet > 0) {
            uint32_t* mem = memory_.data();
            const uint32_t planes = mapMask32_;
            uint32_t latch = latch_;
            for (uint32_t done = 0; done < quiet;) {
                // Up to the next wrap of either address.
                const auto len = static_cast<int>(std::min(
                    {quiet - done, kPlaneSize - uint32_t{src}, kPlaneSize - uint32_t{dst}}));
                if (dst + len <= src || src + len <= dst) {
                    latchCopyApart(mem + dst, mem + src, len, planes);
                    latch = mem[src + len - 1];
                } else {
                    // Overlapping ranges: each read may find what an earlier write put there.
                    for (int i = 0; i < len; ++i) {
                        latch = mem[src + i];
                        mem[dst + i] = (mem[dst + i] & ~planes) | (latch & planes);
                    }
                }
                src = static_cast<uint16_t>(src + len);
                dst = static_cast<uint16_t>(dst + len);
                done += static_cast<uint32_t>(len);
            }
            latch_ = latch;
            time_.spend(kPairNs * quiet);
            left -= quiet;
            if (left == 0) break;
        }
        // The pair during which something falls due goes the slow way.
        (void)read(src);
        write(dst, 0);
        src = static_cast<uint16_t>(src + 1);
        dst = static_cast<uint16_t>(dst + 1);
        --left;
    }
}

uint8_t Vga::pollInputStatusWhile(uint8_t mask, uint8_t value) {
    for (;;) {
        const uint8_t status = readInputStatus();
        if ((status & mask) != value) return status;
        // Every read before the status next changes reads this same status, and counts
        // no retrace start: those before the next event only cost their time.
        const int64_t period = refreshPeriodNs(), now = time_.now();
        const int64_t phase = now % period;
        const int64_t change = now - phase + (phase < vsyncNs() ? vsyncNs() : period);
        const int64_t room = time_.untilNextEvent();
        const int64_t same = std::min((change - now - 1) / costs::kVideoPortNs,
                                      room > 0 ? (room - 1) / costs::kVideoPortNs : 0);
        if (same <= 0) continue;
        for (int64_t k = 0; k < same; ++k) time_.notePortAccess();
        time_.spend(costs::kVideoPortNs * same);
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
