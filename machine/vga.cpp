// The adapter's registers and its display memory: the ports the game writes, the input
// status it polls, the DAC, and a write to the planes in any write mode.

#include "machine/vga.h"

#include "machine/costs.h"

namespace zk {

namespace {

uint8_t rotateRight(uint8_t v, unsigned n) {
    n &= 7;
    if (n == 0) return v;
    return static_cast<uint8_t>((v >> n) | (v << (8 - n)));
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
            d = withLatches(d);
            out = (d & mask) | (latch_ & ~mask);
            break;
        }
    }
    memory_[offset] = (memory_[offset] & ~mapMask32_) | (out & mapMask32_);
}

}  // namespace zk
