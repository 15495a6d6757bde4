// The page operations on the modelled adapter: latched copies, clears, the framed
// box, the page cycle and the DAC.

#include "game/display/video.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "test_support.h"

namespace zk {
namespace {

using test::expectRestingState;
using test::Rig;

// Plane p at address a gets seed + i * 7 + p * 31 modulo 256, so the four planes differ at one
// address and neighbouring bytes in a plane always differ. With seed 3, the second byte of plane 1
// is 3 + 7 + 31 = 41. The address is cut to 16 bits and would wrap past 65535.
void fillPlanes(Vga& vga, uint16_t from, uint32_t count, uint8_t seed) {
    for (uint32_t i = 0; i < count; ++i)
        for (int p = 0; p < 4; ++p)
            vga.pokePlane(p, static_cast<uint16_t>(from + i),
                          static_cast<uint8_t>(seed + i * 7 + p * 31));
}

TEST(Video, LatchedCopyMovesAllFourPlanesOfExactly6000Bytes) {
    Rig rig;
    Vga& vga = rig.machine->vga;
    fillPlanes(vga, 56000, 9536, 3);  // 56000..65535
    // Guard bytes just outside the target, 7999 and 14000. They hold different values, so a copy
    // one byte too long or too early changes one of them.
    for (int p = 0; p < 4; ++p) {
        vga.pokePlane(p, 8000 - 1, 0xAA);
        vga.pokePlane(p, 8000 + 6000, 0x55);
    }
    rig.game->display.drawPage = 8000;
    copyBackground(*rig.game, 57000);
    for (uint16_t i = 0; i < 6000; ++i)
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(vga.planeByte(p, static_cast<uint16_t>(8000 + i)),
                      vga.planeByte(p, static_cast<uint16_t>(57000 + i)));
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(vga.planeByte(p, 7999), 0xAA);
        EXPECT_EQ(vga.planeByte(p, 14000), 0x55);  // line 150 of the page is the status panel
    }
    expectRestingState(vga);
}

// The runs of accesses skip the per-byte checks between events; memory, registers,
// time, port counts and the moments at which interrupts run must all be those of the
// plain byte loops they stand for, in whatever register state they find.
TEST(Video, RunsOfAccessesKeepEverythingOfTheByteLoop) {
    // Everything one run leaves behind, gathered so that two runs can be compared field by field.
    // ticks holds the machine time of each timer interrupt, which shows when interrupts got in and
    // not just how many.
    struct Run {
        std::vector<uint32_t> planes;
        int64_t end = 0;
        uint64_t ports = 0;
        std::vector<int64_t> ticks;
        std::array<uint8_t, 4> latches{};
        std::array<uint8_t, 16> gc{};
    };
    enum Kind { kLatchCopy, kBitMasked, kMaskedCopy };
    struct Case {
        const char* name;
        Kind kind;
        uint8_t mapMask, mode, rotate, enableSetReset, dontCare;
    };
    // The i / 7 term keeps the masks from repeating every 256 bytes; entry 7 is 259 + 1 = 260,
    // stored as 4.
    std::vector<uint8_t> bits(9000);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + i / 7);
    // Each call builds its own Rig and prepares it identically, so the byte loop and the run start
    // from the same memory, registers and clock.
    auto run = [&](const Case& c, bool byteLoop) {
        Rig rig;
        Machine& m = *rig.machine;
        Vga& vga = m.vga;
        fillPlanes(vga, 60000, 5536, 9);
        fillPlanes(vga, 0, 12000, 77);
        Run r;
        // The handler must end the interrupt, or the controller would hold back the later ticks.
        m.setVector(0x08, {m.newHandlerAddress(), [&] {
                               r.ticks.push_back(m.now());
                               m.endOfInterrupt(0x20);
                           }});
        m.pit.writeControl(0x36);  // a fast timer: several ticks during the run
        // Low byte first, then high: the divisor is 0x1000, or 4096 input clocks, about 3.4 ms per
        // tick.
        m.pit.writeData(0, 0x00);
        m.pit.writeData(0, 0x10);
        vga.setMapMask(c.mapMask);
        vga.setGraphicsMode(c.mode);
        vga.setDataRotate(c.rotate);
        vga.setEnableSetReset(c.enableSetReset);
        // Planes 1 and 3 get ones and planes 0 and 2 zeros, but only where enableSetReset has the
        // plane's bit.
        vga.setSetReset(0x0A);
        vga.setColorDontCare(c.dontCare);
        vga.gcWrite(gc::kColorCompare, 0x05);
        // The index has to rest on the bit mask before the loops start, since the kBitMasked byte
        // loop sends its masks through gcData alone. Selecting it ahead of the port count also
        // keeps this access out of the result.
        vga.gcSelect(gc::kBitMask);
        const uint64_t ports = m.portAccesses();
        switch (c.kind) {
            case kLatchCopy:
                if (!byteLoop) {
                    vga.latchCopy(62000, 500, 9000);  // the source wraps past 65535
                    break;
                }
                // Source and target overlap after the wrap: the source reaches address 0 at i =
                // 3536 and address 500 at i = 4036, where it reads back what i = 0 wrote. A block
                // move that saved the source first would give other bytes.
                for (uint16_t i = 0; i < 9000; ++i) {
                    (void)vga.read(static_cast<uint16_t>(62000 + i));
                    // Write mode 1 stores the latches filled by the read above, so the value 0
                    // never reaches memory.
                    vga.write(static_cast<uint16_t>(500 + i), 0);
                }
                break;
            case kBitMasked:
                if (!byteLoop) {
                    vga.bitMaskedRun(61000, bits.data(), 9000);
                    break;
                }
                for (uint16_t i = 0; i < 9000; ++i) {
                    const auto at = static_cast<uint16_t>(61000 + i);
                    vga.gcData(bits[i]);
                    // The read fills the latches, which supply the bits that the mask shuts out of
                    // the write. Without it they would come from the previous address.
                    vga.write(at, vga.read(at));
                }
                break;
            case kMaskedCopy:
                if (!byteLoop) {
                    vga.maskedCopyRun(61000, bits.data(), 9000);
                    break;
                }
                for (uint16_t i = 0; i < 9000; ++i) {
                    const auto at = static_cast<uint16_t>(61000 + i);
                    // In read mode 1 with dontCare 0 no plane is compared, so the read gives 0xFF
                    // and the AND leaves bits[i] itself. With dontCare 0x07 only pixels matching 5
                    // in planes 0 to 2 survive.
                    vga.write(at, static_cast<uint8_t>(vga.read(at) & bits[i]));
                }
                break;
        }
        r.ports = m.portAccesses() - ports;
        // All 65536 addresses are kept, so a stray write outside the target shows too. The counter
        // is 32 bits wide because a uint16_t could never reach the limit.
        for (uint32_t i = 0; i < 65536; ++i)
            for (int p = 0; p < 4; ++p)
                r.planes.push_back(vga.planeByte(p, static_cast<uint16_t>(i)));
        r.end = m.now();
        r.latches = vga.latches();
        for (uint8_t i = 0; i < 16; ++i) r.gc[i] = vga.gcRegister(i);
        return r;
    };
    // In the rotate column bits 3 and 4 choose the function (0x08 AND, 0x10 OR, 0x18 XOR) and the
    // low three bits the rotation, so 0x13 is OR after rotating by 3.
    for (const Case& c : {
             Case{"background copy", kLatchCopy, 0x0F, 0x01, 0x00, 0x00, 0x0F},
             Case{"copy into two planes", kLatchCopy, 0x05, 0x01, 0x00, 0x00, 0x0F},
             Case{"sprite mask", kBitMasked, 0x0F, 0x00, 0x00, 0x0F, 0x0F},
             Case{"mask in two planes", kBitMasked, 0x06, 0x00, 0x00, 0x0F, 0x0F},
             Case{"mask, some set/reset", kBitMasked, 0x0F, 0x00, 0x00, 0x05, 0x0F},
             Case{"mask, XOR", kBitMasked, 0x0F, 0x00, 0x18, 0x0F, 0x0F},
             Case{"sprite plane", kMaskedCopy, 0x04, 0x08, 0x10, 0x00, 0x00},
             Case{"plane, colours compared", kMaskedCopy, 0x01, 0x08, 0x10, 0x00, 0x07},
             Case{"plane, AND", kMaskedCopy, 0x0F, 0x08, 0x08, 0x03, 0x00},
             Case{"read mode 0", kMaskedCopy, 0x0F, 0x00, 0x00, 0x00, 0x0F},
             Case{"rotated", kMaskedCopy, 0x0F, 0x08, 0x13, 0x00, 0x00},
         }) {
        SCOPED_TRACE(c.name);
        Run slow = run(c, true), fast = run(c, false);
        // Without several ticks inside the run, the comparison of tick times would prove little.
        EXPECT_GE(slow.ticks.size(), 3u);
        EXPECT_EQ(fast.ticks, slow.ticks);
        EXPECT_EQ(fast.end, slow.end);
        EXPECT_EQ(fast.ports, slow.ports);
        EXPECT_EQ(fast.latches, slow.latches);
        EXPECT_EQ(fast.gc, slow.gc);
        EXPECT_TRUE(fast.planes == slow.planes);
    }
}

TEST(Video, ClearsSetColourZeroInEveryPlaneAndOnlyInTheirRange) {
    Rig rig;
    Vga& vga = rig.machine->vga;
    fillPlanes(vga, 0, 65536, 1);
    clearPlayArea(*rig.game, 8000);
    clearBackgroundStore(*rig.game);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(vga.planeByte(p, 8000), 0);
        EXPECT_EQ(vga.planeByte(p, 13999), 0);
        // The fill may put a zero at one address, but never at two neighbours, as they differ by
        // 7. The OR of both is therefore nonzero unless the clear ran too far.
        EXPECT_NE(vga.planeByte(p, 14000) | vga.planeByte(p, 14001), 0);
        EXPECT_EQ(vga.planeByte(p, 16000), 0);
        EXPECT_EQ(vga.planeByte(p, 63999), 0);
        EXPECT_NE(vga.planeByte(p, 64000) | vga.planeByte(p, 64001), 0);
    }
    expectRestingState(vga);
}

TEST(Video, FramedBoxHasAOnePixelFrameAroundItsFill) {
    Rig rig;
    Game& g = *rig.game;
    // Left and width count bytes of 8 pixels, and the box spans width + 1 bytes: from 10 * 8 = 80
    // to 80 + 21 * 8 - 1 = 247. Top and bottom are lines, both included.
    drawFramedBox(g, 10, 30, 20, 110, 7, 6);
    const Vga& vga = rig.machine->vga;
    EXPECT_EQ(vga.pixel(0, 80, 30), 7);
    EXPECT_EQ(vga.pixel(0, 247, 30), 7);
    EXPECT_EQ(vga.pixel(0, 80, 31), 7);
    EXPECT_EQ(vga.pixel(0, 81, 31), 6);
    EXPECT_EQ(vga.pixel(0, 246, 31), 6);
    EXPECT_EQ(vga.pixel(0, 247, 31), 7);
    EXPECT_EQ(vga.pixel(0, 248, 31), 0);
    EXPECT_EQ(vga.pixel(0, 79, 31), 0);
    EXPECT_EQ(vga.pixel(0, 150, 110), 7);
    EXPECT_EQ(vga.pixel(0, 150, 111), 0);
    EXPECT_EQ(vga.pixel(0, 150, 29), 0);
    expectRestingState(vga);
}

TEST(Video, FramedBoxEdgeCases) {
    {
        Rig rig;  // one line: all frame colour
        drawFramedBox(*rig.game, 2, 5, 3, 5, 9, 4);
        // Bytes 2 to 5 are pixels 16 to 47; with top equal to bottom there is no room for the fill
        // colour 4.
        for (int x = 16; x < 48; ++x) EXPECT_EQ(rig.machine->vga.pixel(0, x, 5), 9) << x;
        EXPECT_EQ(rig.machine->vga.pixel(0, 48, 5), 0);
    }
    {
        Rig rig;  // widthBytes 1: two bytes, 16 pixels, nothing between them
        drawFramedBox(*rig.game, 0, 0, 1, 3, 7, 6);
        const Vga& vga = rig.machine->vga;
        EXPECT_EQ(vga.pixel(0, 0, 1), 7);
        EXPECT_EQ(vga.pixel(0, 1, 1), 6);
        EXPECT_EQ(vga.pixel(0, 14, 1), 6);
        EXPECT_EQ(vga.pixel(0, 15, 1), 7);
        EXPECT_EQ(vga.pixel(0, 16, 1), 0);
    }
    {
        Rig rig;  // bottom above top: nothing at all
        drawFramedBox(*rig.game, 0, 10, 4, 9, 7, 6);
        for (int y = 0; y < 20; ++y) EXPECT_EQ(rig.machine->vga.pixel(0, 8, y), 0);
        test::expectRestingState(rig.machine->vga);
    }
}

TEST(Video, PageCycleAndDisplayStart) {
    Rig rig;
    Game& g = *rig.game;
    // Subtracting from 8000 swaps the two pages, which holds only while drawPage is 0 or 8000.
    g.display.drawPage = 8000 - g.display.drawPage;
    EXPECT_EQ(g.display.drawPage, 8000);
    setDisplayStart(g, g.display.drawPage);
    EXPECT_EQ(rig.machine->vga.crtcStart(), 8000);
    // The adapter takes the new start at the next refresh.
    EXPECT_EQ(rig.machine->vga.displayedStart(), 0);
    waitRetrace(g);
    EXPECT_EQ(rig.machine->vga.displayedStart(), 8000);
    g.display.drawPage = 8000 - g.display.drawPage;
    EXPECT_EQ(g.display.drawPage, 0);
}

TEST(Video, WaitRetraceReturnsAtTheStartOfARetrace) {
    Rig rig;
    Machine& m = *rig.machine;
    const int64_t period = m.vga.refreshPeriodNs();
    waitRetrace(*rig.game);
    int64_t first = m.now();
    // Refresh periods are counted from time 0, so the remainder is the time since the last retrace
    // began; it has to be under 10 microseconds.
    EXPECT_LT(first % period, 10'000);
    // Returning at once because the retrace bit is already set would give a difference near 0
    // instead of a whole period.
    waitRetrace(*rig.game);  // starting inside a retrace: waits for the next one
    EXPECT_NEAR(static_cast<double>(m.now() - first), static_cast<double>(period), 10'000.0);
}

TEST(Video, DacEntryIsWrittenOnVgaAndNotTouchedOnEga) {
    Rig vga;
    setDacEntry(*vga.game, 3, 63, 30, 1);
    EXPECT_EQ(vga.machine->vga.dac(3).r, 63);
    EXPECT_EQ(vga.machine->vga.dac(3).g, 30);
    EXPECT_EQ(vga.machine->vga.dac(3).b, 1);

    Rig ega(true);
    // The EGA has no DAC, so the call must not touch a single port there.
    uint64_t before = ega.machine->portAccesses();
    setDacEntry(*ega.game, 3, 63, 30, 1);
    EXPECT_EQ(ega.machine->portAccesses(), before);
}

TEST(Video, ModeSetLoadsTheDefaultPaletteAndResetsRegisters) {
    Rig rig;
    const Vga& vga = rig.machine->vga;
    expectRestingState(vga);
    // Attributes 8 to 15 point at DAC entries 16 to 23, so attribute 9 takes its colour from entry
    // 17.
    EXPECT_EQ(vga.attribute(8), 0x10);
    EXPECT_EQ(vga.attribute(15), 0x17);
    // Brown, not dark yellow, and the bright colours through entries 16..23.
    EXPECT_EQ(vga.colourOfAttribute(6).r, 0x2A);
    EXPECT_EQ(vga.colourOfAttribute(6).g, 0x15);
    EXPECT_EQ(vga.colourOfAttribute(6).b, 0x00);
    EXPECT_EQ(vga.colourOfAttribute(9).b, 0x3F);
    EXPECT_EQ(vga.colourOfAttribute(9).r, 0x15);
    setEgaPaletteRegister(*rig.game, 1, 0x3F);
    EXPECT_EQ(vga.attribute(1), 0x3F);
}

}  // namespace
}  // namespace zk
