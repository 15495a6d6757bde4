#pragma once
// The EGA/VGA adapter as the game sees it: four 64 KiB planes behind the latches,
// the sequencer map mask, the graphics controller, the attribute palette, the DAC,
// the CRT controller's start address and the input status register. Mode 13h is a
// linear 64000-byte view of its own.
//
// Written in four files: the registers and display memory in vga.cpp, the fast ways of
// drawing in vga_fast_paths.cpp, the BIOS in vga_bios.cpp, what the monitor shows in
// vga_output.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "machine/clock.h"
#include "machine/costs.h"
#include "machine/vga_registers.h"

namespace zk {

class Vga {
  public:
    static constexpr int kPlaneSize = 65536;

    // Takes the clock every access pays into; leaves the text mode with cleared planes,
    // the attribute registers 0..15 in order and a black DAC, until a biosSetMode.
    Vga(Clock& time, bool ega);

    // True for an EGA: no DAC, and colours read the 200-line way.
    bool isEga() const { return ega_; }

    // --- ports -------------------------------------------------------------
    // Sequencer (3C4h/3C5h). Only the map mask (index 2) matters to the game. Inline, as
    // are the graphics controller's: a sprite or a glyph writes a dozen registers. Each
    // OUT costs a port access; an index other than 2 is selected and its data dropped.

    // One 16-bit OUT: selects index and writes value to it.
    void sequencerWrite(uint8_t index, uint8_t value) {
        portAccess();
        seqIndex_ = index;
        if (index == 2) setMapMaskRegister(value);
    }
    // OUT 3C4h: selects the register the next sequencerData writes.
    void sequencerSelect(uint8_t index) {
        portAccess();
        seqIndex_ = index;
    }
    // OUT 3C5h: writes value to the selected register.
    void sequencerData(uint8_t value) {
        portAccess();
        if (seqIndex_ == 2) setMapMaskRegister(value);
    }
    // Enables the planes of the low four bits for writing; leaves index 2 selected.
    void setMapMask(uint8_t value) { sequencerWrite(2, value); }

    // Graphics controller (3CEh/3CFh). The index keeps its low four bits.

    // One 16-bit OUT: selects index and writes value to it.
    void gcWrite(uint8_t index, uint8_t value) {
        portAccess();
        gcIndex_ = index & 15;
        gc_[gcIndex_] = value;
        updateDerived(gcIndex_);
    }
    // OUT 3CEh: selects the register the next gcData writes.
    void gcSelect(uint8_t index) {
        portAccess();
        gcIndex_ = index & 15;
    }
    // OUT 3CFh: writes value to the selected register.
    void gcData(uint8_t value) {
        portAccess();
        gc_[gcIndex_] = value;
        updateDerived(gcIndex_);
    }
    // Each a gcWrite of v to the register it names; each leaves that register selected.
    void setSetReset(uint8_t v) { gcWrite(gc::kSetReset, v); }
    void setEnableSetReset(uint8_t v) { gcWrite(gc::kEnableSetReset, v); }
    void setDataRotate(uint8_t v) { gcWrite(gc::kDataRotate, v); }
    void setReadMapSelect(uint8_t v) { gcWrite(gc::kReadMapSelect, v); }
    void setGraphicsMode(uint8_t v) { gcWrite(gc::kMode, v); }
    void setColorDontCare(uint8_t v) { gcWrite(gc::kColorDontCare, v); }
    void setBitMask(uint8_t v) { gcWrite(gc::kBitMask, v); }

    // CRT controller (3D4h/3D5h), as one 16-bit OUT of index and value. Only the start
    // address (0Ch high, 0Dh low) is kept; writing its low byte completes a page flip and
    // calls onStartAddressWritten. The display takes it at the next retrace.
    void crtcWrite(uint8_t index, uint8_t value);
    // Input status register 1 (3DAh): bit 3 vertical retrace, bit 0 any blanking. Costs a
    // port access; counts a retrace start the read before it had not seen.
    uint8_t readInputStatus();
    // How many times a read of the input status has found a retrace begun since the
    // read before it: a program that waits for the retrace itself shows up here.
    uint64_t retraceStartsSeen() const { return retraceStartsSeen_; }

    // DAC (3C8h write index, 3C9h data: red, green, blue in turn). Absent on an EGA,
    // where both cost their time and change nothing.

    // Selects the entry the next three components go to, starting with red.
    void dacWriteIndex(uint8_t index);
    // Takes one component (its low six bits); the third of them changes the entry and
    // moves on to the next one.
    void dacWriteData(uint8_t value);

    // --- display memory (segment A000h) --------------------------------------
    // Inline: these run for every byte the game draws.

    // Costs a byte's time. Loads the latches from the four planes at offset and gives
    // the byte of the read mode (the selected plane, or the colour compare); mode 13h
    // gives its own byte and leaves the latches.
    uint8_t read(uint16_t offset) {
        time_.spend(costs::kVideoByteNs);
        return load(offset);
    }
    // Costs a byte's time. Stores value at offset through the write mode, the logical
    // function, the bit mask and the map mask, against the latches the last read left;
    // mode 13h stores the byte as it is.
    void write(uint16_t offset, uint8_t value) {
        time_.spend(costs::kVideoByteNs);
        store(offset, value);
    }

    // Runs of the accesses the sprite routines make for every screen byte, for n bytes
    // from offset on. Each costs exactly what its accesses cost and services every event
    // at the same access as the byte-by-byte loop; between events it skips the checks.
    // Each leaves the registers and latches as its last access left them.
    //
    // bitMaskedRun: OUT 3CFh of bits[j] to the selected register (the bit mask), then a
    // read and a write back of what was read.
    void bitMaskedRun(uint16_t offset, const uint8_t* bits, int n) {
        bitMaskedRows(offset, bits, n, 1, 0);
    }
    // maskedCopyRun: a read, and a write of what was read ANDed with bits[j].
    void maskedCopyRun(uint16_t offset, const uint8_t* bits, int n) {
        maskedCopyRows(offset, bits, n, 1, 0);
    }
    // The same for a block of rows: row r is the run of `bytes` bytes at offset + pitch * r
    // (wrapping at 64 KiB) with the bits from bits + bytes * r on, the rows one after the
    // other. A whole sprite or glyph goes in one call, so the events are looked for once
    // for as much of it as lies before the next one, not row by row. No rows or no bytes
    // do nothing.
    void bitMaskedRows(uint16_t offset, const uint8_t* bits, int bytes, int rows, uint16_t pitch);
    void maskedCopyRows(uint16_t offset, const uint8_t* bits, int bytes, int rows, uint16_t pitch);

    // Reads each of count bytes from src on and writes it to dst on, one byte after the
    // other: in write mode 1 the latches the read loads are what the write stores. Costs
    // exactly what the byte-by-byte loop costs and services every event at the same
    // byte; it only skips the per-byte checks between events.
    void latchCopy(uint16_t src, uint16_t dst, uint16_t count);

    // Reads the input status again and again while (status & mask) == value, and gives
    // the first status read that differs: the polling loop of a retrace wait. Every read
    // costs its time and port access and counts a retrace start as readInputStatus does;
    // the reads that cannot see a change, before the status next changes and before the
    // next event, are paid for in one go.
    uint8_t pollInputStatusWhile(uint8_t mask, uint8_t value);

    // --- BIOS video services (interrupt 10h) --------------------------------
    // Takes a mode number (one it does not know gives the text mode); leaves cleared
    // memory, the registers at rest, start address 0, the mode's attribute palette and,
    // on a VGA, its default DAC.
    void biosSetMode(uint8_t mode);
    // Sets attribute register reg (0..15) to the low six bits of value; the overscan
    // register and beyond cost the call and change nothing.
    void biosSetPaletteRegister(uint8_t reg, uint8_t value);

    // --- called by the machine ------------------------------------------------
    // At the start of each vertical retrace the adapter takes the start address.
    void latchStartAddress() { displayedStart_ = crtcStart_; }
    // The time from one retrace start to the next, and how long the retrace lasts: the
    // VGA's 70 Hz or the EGA's 60 Hz.
    int64_t refreshPeriodNs() const;
    int64_t vsyncNs() const;
    // Called with the new start address when its low byte is written: a page flip.
    std::function<void(uint16_t)> onStartAddressWritten;

    // --- inspection, free of cost (tests, hosts) -----------------------------
    // None of these costs time or a port access, and none changes the adapter.

    // The mode biosSetMode last set.
    VideoMode mode() const { return mode_; }
    // The planes enabled for writing, one bit each.
    uint8_t mapMask() const { return mapMask_; }
    // A graphics controller register by index (low four bits), and the one selected.
    uint8_t gcRegister(uint8_t index) const { return gc_[index & 15]; }
    uint8_t gcIndex() const { return gcIndex_; }
    // The sequencer register selected.
    uint8_t sequencerIndex() const { return seqIndex_; }
    // The four latches, plane 0 first, as the last read or copy left them.
    std::array<uint8_t, 4> latches() const {
        return {static_cast<uint8_t>(latch_), static_cast<uint8_t>(latch_ >> 8),
                static_cast<uint8_t>(latch_ >> 16), static_cast<uint8_t>(latch_ >> 24)};
    }
    // The start address last written, and the one the display took at its last retrace.
    uint16_t crtcStart() const { return crtcStart_; }
    uint16_t displayedStart() const { return displayedStart_; }
    // Attribute register reg (low four bits), and DAC entry index (low eight bits).
    uint8_t attribute(int reg) const { return attribute_[reg & 15]; }
    Rgb6 dac(int index) const { return dac_[index & 255]; }
    // Plane plane's (low two bits) byte at offset, read and written behind the latches'
    // back.
    uint8_t planeByte(int plane, uint16_t offset) const {
        return static_cast<uint8_t>(memory_[offset] >> (8 * (plane & 3)));
    }
    void pokePlane(int plane, uint16_t offset, uint8_t v) {
        int shift = 8 * (plane & 3);
        memory_[offset] =
            (memory_[offset] & ~(0xFFu << shift)) | (static_cast<uint32_t>(v) << shift);
    }
    // Mode 13h's byte at offset.
    uint8_t linearByte(uint16_t offset) const { return linear_[offset]; }
    // The 4-bit colour of pixel x, y of the planar page at start (40 bytes a line).
    int pixel(uint16_t start, int x, int y) const;
    // Colour a 4-bit pixel shows as, through the attribute registers and the DAC
    // (or read the CGA way on an EGA).
    Rgb6 colourOfAttribute(uint8_t attr) const;
    // Fills out (64000 words) with the page at the displayed start as the monitor shows
    // it, 320x200 RGB 0xRRGGBB; the text mode shows black.
    void renderDisplayed(uint32_t* out) const;

  private:
    // The data as the function select combines it with the latches: unchanged, AND, OR
    // or XOR, all four planes at once.
    uint32_t withLatches(uint32_t d) const {
        switch ((gc_[gc::kDataRotate] >> 3) & 3) {
            case 1:
                return d & latch_;
            case 2:
                return d | latch_;
            case 3:
                return d ^ latch_;
            default:
                return d;
        }
    }
    uint64_t retraceStartsSeen_ = 0;
    bool statusInRetrace_ = false;

    // One step of a bit-masked run the byte-by-byte way, and the same step without its
    // time (a quiet stretch pays for all its steps at once).
    void bitMaskedByte(uint16_t at, uint8_t bits) {
        gcData(bits);
        write(at, read(at));
    }
    void bitMaskedStepUntimed(uint16_t at, uint8_t bits) {
        time_.notePortAccess();
        gc_[gcIndex_] = bits;
        updateDerived(gcIndex_);
        store(at, load(at));
    }

    // What a read or a write does, apart from the time it takes.
    uint8_t load(uint16_t offset) {
        if (mode_ == VideoMode::Linear256) return linear_[offset];
        latch_ = memory_[offset];
        if (gc_[gc::kMode] & 0x08) return readCompare();
        return static_cast<uint8_t>(latch_ >> (8 * (gc_[gc::kReadMapSelect] & 3)));
    }
    void store(uint16_t offset, uint8_t value) {
        if (mode_ == VideoMode::Linear256) {
            linear_[offset] = value;
        } else if ((gc_[gc::kMode] & 3) == 1) {  // every enabled plane gets its latch
            memory_[offset] = (memory_[offset] & ~mapMask32_) | (latch_ & mapMask32_);
        } else if ((gc_[gc::kMode] & 3) == 0 && (gc_[gc::kDataRotate] & 7) == 0) {
            // Write mode 0 without rotation: what every sprite and text routine uses.
            uint32_t d =
                (value * 0x01010101u & ~enableSetReset32_) | (setReset32_ & enableSetReset32_);
            d = withLatches(d);
            const uint32_t out = (d & bitMask32_) | (latch_ & ~bitMask32_);
            memory_[offset] = (memory_[offset] & ~mapMask32_) | (out & mapMask32_);
        } else {
            applyWrite(offset, value);
        }
    }

    // Runs n steps of nsEach: those that end before the next event falls due in one go
    // (quiet(from, to), which pays no time), the one during which it falls due the
    // plain way (loud(j), which pays its own).
    template <class Quiet, class Loud>
    void paced(int n, int64_t nsEach, Quiet quiet, Loud loud) {
        int j = 0;
        while (j < n) {
            const int64_t room = time_.untilNextEvent();
            int run = 0;
            if (room > 0) run = static_cast<int>(std::min<int64_t>(n - j, (room - 1) / nsEach));
            if (run > 0) {
                quiet(j, j + run);
                j += run;
                time_.spend(nsEach * run);
            }
            if (j < n) loud(j++);
        }
    }

    void applyWrite(uint16_t offset, uint8_t value);
    // Read mode 1: a pixel reads 1 where every compared plane matches its colour
    // compare bit.
    uint8_t readCompare() const {
        uint32_t differ = (latch_ ^ colorCompare32_) & colorDontCare32_;
        uint32_t any = differ | (differ >> 16);
        any |= any >> 8;
        return static_cast<uint8_t>(~any);
    }
    void portAccess() {
        time_.notePortAccess();
        time_.spend(costs::kVideoPortNs);
    }
    // Bit p of a register becomes byte p of a word: FFh where the bit is set.
    static uint32_t spread(uint8_t nibble) {
        return (((nibble & 0x0Fu) * 0x00204081u) & 0x01010101u) * 0xFFu;
    }
    void setMapMaskRegister(uint8_t value) {
        mapMask_ = value & 0x0F;
        mapMask32_ = spread(mapMask_);
    }
    void updateDerived();
    // Only the register just written can have changed; rotate and mode are used as they
    // stand.
    void updateDerived(uint8_t index) {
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
    void loadDefaultDac13();
    void loadDefaultDacEga();

    Clock& time_;
    bool ega_;
    VideoMode mode_ = VideoMode::Text;
    // The four planes side by side: byte p of memory_[offset] is plane p's byte, so the
    // latches load and store as one word.
    std::vector<uint32_t> memory_;
    std::vector<uint8_t> linear_;
    uint32_t latch_ = 0;
    // Register values spread to one byte per plane, kept in step with the registers.
    uint32_t mapMask32_ = 0xFFFFFFFF;
    uint32_t setReset32_ = 0;
    uint32_t enableSetReset32_ = 0;
    uint32_t colorCompare32_ = 0;
    uint32_t colorDontCare32_ = 0xFFFFFFFF;
    uint32_t bitMask32_ = 0xFFFFFFFF;
    uint8_t mapMask_ = 0x0F;
    uint8_t seqIndex_ = 0;
    std::array<uint8_t, 16> gc_{};
    uint8_t gcIndex_ = 0;
    uint16_t crtcStart_ = 0;
    uint16_t displayedStart_ = 0;
    std::array<uint8_t, 16> attribute_{};
    std::array<Rgb6, 256> dac_{};
    uint8_t dacIndex_ = 0;
    uint8_t dacComponent_ = 0;
    std::array<uint8_t, 3> dacPending_{};
};

}  // namespace zk
