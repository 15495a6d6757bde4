// The adapter's fast ways: the blocks of bit-masked and masked-copy accesses that draw
// sprites and glyphs, the latched copy of the background, and the retrace poll. Each
// costs exactly what the plain access loop costs and services every event at the same
// access; between events it does the work of many accesses at once.

#include <algorithm>
#include <cstring>

#include "machine/costs.h"
#include "machine/vga.h"

namespace zk {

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

}  // namespace zk
