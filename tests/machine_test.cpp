// The PC model itself: adapter write and read modes, DOS files, interrupts.

#include <gtest/gtest.h>

#include "game/display/video.h"
#include "test_support.h"

namespace zk {
namespace {

TEST(MachineVga, WriteModeZeroRotatesSetsResetsAndCombinesWithTheLatches) {
    test::Rig rig;
    Vga& vga = rig.machine->vga;
    for (int p = 0; p < 4; ++p) vga.pokePlane(p, 100, 0xF0);
    (void)vga.read(100);
    vga.setDataRotate(0x18 | 4);  // XOR, rotate right by 4
    vga.setEnableSetReset(0x02);  // plane 1 from set/reset
    vga.setSetReset(0x00);
    vga.setBitMask(0x3C);
    vga.write(100, 0x0F);                    // rotated: F0h
    EXPECT_EQ(vga.planeByte(0, 100), 0xC0);  // (F0 ^ F0) & 3C | F0 & C3
    EXPECT_EQ(vga.planeByte(1, 100), 0xF0);  // (00 ^ F0) & 3C | F0 & C3
    vga.setMapMask(0x01);
    vga.setGraphicsMode(0x02);  // write mode 2: bit p of the data is plane p's colour
    vga.setDataRotate(0);
    vga.setBitMask(0xFF);
    for (int p = 0; p < 4; ++p) vga.pokePlane(p, 101, 0x00);
    (void)vga.read(101);
    vga.write(101, 0x01);
    EXPECT_EQ(vga.planeByte(0, 101), 0xFF);
    EXPECT_EQ(vga.planeByte(1, 101), 0x00);  // masked out by the map mask
}

TEST(MachineVga, FunctionSelectCombinesDataWithTheLatches) {
    struct Case {
        uint8_t function;
        uint8_t expected;
    };
    for (Case c : {Case{0x00, 0x0F}, Case{0x08, 0x0C}, Case{0x10, 0x3F}, Case{0x18, 0x33}}) {
        test::Rig rig;
        Vga& vga = rig.machine->vga;
        vga.pokePlane(0, 50, 0x3C);
        (void)vga.read(50);
        vga.setDataRotate(c.function);
        vga.setBitMask(0x7F);  // bit 7 keeps the latch
        vga.write(50, 0x8F);
        EXPECT_EQ(vga.planeByte(0, 50), c.expected) << int(c.function);
    }
}

TEST(MachineVga, DacEntryChangesOnlyWhenItsThirdComponentArrives) {
    test::Rig rig;
    Vga& vga = rig.machine->vga;
    vga.dacWriteIndex(5);
    vga.dacWriteData(10);
    vga.dacWriteData(20);
    EXPECT_EQ(vga.dac(5).r, 0x2A);  // still the mode's default magenta
    vga.dacWriteData(0xFF);
    EXPECT_EQ(vga.dac(5).r, 10);
    EXPECT_EQ(vga.dac(5).g, 20);
    EXPECT_EQ(vga.dac(5).b, 63);  // six bits kept
    vga.dacWriteData(1);
    vga.dacWriteData(2);
    vga.dacWriteData(3);
    EXPECT_EQ(vga.dac(6).b, 3);  // the index moved on by itself
}

TEST(MachineVga, ReadModesAndLatches) {
    test::Rig rig;
    Vga& vga = rig.machine->vga;
    vga.pokePlane(0, 7, 0b11001100);
    vga.pokePlane(1, 7, 0b10101010);
    vga.pokePlane(2, 7, 0x00);
    vga.pokePlane(3, 7, 0xFF);
    vga.setReadMapSelect(1);
    EXPECT_EQ(vga.read(7), 0b10101010);
    EXPECT_EQ(vga.latches()[3], 0xFF);
    vga.setGraphicsMode(0x08);
    vga.gcWrite(gc::kColorCompare, 0b1001);  // planes 0 and 3 set, 1 and 2 clear
    vga.setColorDontCare(0x0F);
    EXPECT_EQ(vga.read(7), 0b01000100);
    vga.setColorDontCare(0x00);  // nothing compared: every pixel matches
    EXPECT_EQ(vga.read(7), 0xFF);
    // Write mode 1 stores the latches, whatever the data.
    vga.setGraphicsMode(0x01);
    vga.write(9, 0x12);
    EXPECT_EQ(vga.planeByte(0, 9), 0b11001100);
    EXPECT_EQ(vga.planeByte(3, 9), 0xFF);
}

TEST(MachineVga, OffsetsWrapAtSixtyFourKilobytes) {
    test::Rig rig;
    Vga& vga = rig.machine->vga;
    rig.game->display.drawPage = 63000;
    for (int p = 0; p < 4; ++p) vga.pokePlane(p, 2000, 0x5A);
    vga.pokePlane(1, 4536, 0xC3);
    copyBackground(*rig.game, 2000);  // writes 63000..65535 and 0..3463
    EXPECT_EQ(vga.planeByte(2, 63000), 0x5A);
    EXPECT_EQ(vga.planeByte(1, 0), 0xC3);  // source 4536 lands past the wrap, at 0
}

TEST(MachineVga, Mode13IsALinearView) {
    test::Rig rig(false, false);
    rig.machine->biosSetMode(0x13);
    rig.machine->vga.write(63999, 200);
    EXPECT_EQ(rig.machine->vga.linearByte(63999), 200);
    EXPECT_EQ(rig.machine->vga.read(63999), 200);
    EXPECT_EQ(rig.machine->vga.attribute(12), 12);
}

TEST(MachineBios, DisplayCombinationTellsVgaFromEga) {
    test::Rig vga;
    test::Rig ega(true);
    EXPECT_EQ(vga.machine->biosReadDisplayCombination(), 0x1A);
    EXPECT_NE(ega.machine->biosReadDisplayCombination(), 0x1A);
}

TEST(MachineDos, FilesAreFoundByBareNameWithoutRegardToCase) {
    test::Rig rig;
    test::writeFile(rig.directory / "Final.lbm", {1, 2, 3, 4, 5});
    Dos& dos = rig.machine->dos;
    int h = dos.open("final.LBM");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos.size(h), 5u);
    uint8_t buf[8] = {};
    EXPECT_EQ(dos.read(h, buf, 3), 3u);
    dos.seek(h, 4);
    EXPECT_EQ(dos.read(h, buf, 8), 1u);
    EXPECT_EQ(buf[0], 5);
    EXPECT_TRUE(dos.atEnd(h));
    EXPECT_TRUE(dos.close(h));
    for (const char* bad : {"missing", "../Final.lbm", "sub/x", "", "..", "C:best"})
        EXPECT_EQ(dos.open(bad), -1) << bad;
    EXPECT_EQ(dos.create("../escape"), -1);
}

TEST(MachineDos, ACreatedFileAppearsWholeOnlyWhenClosed) {
    test::Rig rig;
    test::writeFile(rig.directory / "best",
                    {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    Dos& dos = rig.machine->dos;
    int h = dos.create("BEST");  // replaces the existing file, whatever its case
    const uint8_t data[4] = {1, 2, 3, 4};
    dos.write(h, data, 4);
    EXPECT_EQ(test::readFile(rig.directory / "best").size(), 22u);  // old one intact so far
    EXPECT_TRUE(dos.close(h));
    EXPECT_EQ(test::readFile(rig.directory / "best"), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(std::filesystem::exists(rig.directory / "best.tmp"));
}

TEST(MachineDos, ProvidedFilesAndPrintedLines) {
    test::Rig rig;
    rig.machine->dos.provideFile("Demo", {0x40});
    int h = rig.machine->dos.open("demo");
    ASSERT_GE(h, 0);
    EXPECT_EQ(rig.machine->dos.size(h), 1u);
    rig.machine->dos.printLine("WAIT A MONENT ...");
    EXPECT_EQ(rig.printed.back(), "WAIT A MONENT ...");
    EXPECT_THROW(rig.machine->dos.exitProgram(3), ProgramExit);
}

// The demo asks whether its file is there before it opens it: a file held in memory
// counts as much as one in the directory.
TEST(MachineDos, AFileExistsInMemoryOrInTheDirectory) {
    test::Rig rig;
    Dos& dos = rig.machine->dos;
    EXPECT_FALSE(dos.exists("demo"));
    dos.provideFile("DEMO", {0x01});
    EXPECT_TRUE(dos.exists("demo"));
    EXPECT_FALSE(dos.exists("best"));
    test::writeFile(rig.directory / "Best", {1});
    EXPECT_TRUE(dos.exists("best"));
    EXPECT_FALSE(dos.exists("../best"));
}

TEST(MachineTime, PendingTickAndKeyArriveTickFirstWhenInterruptsReturn) {
    test::Rig rig;
    Machine& m = *rig.machine;
    std::vector<int> order;
    m.setVector(0x08, {m.newHandlerAddress(), [&] { order.push_back(8); }});
    m.setVector(0x09, {m.newHandlerAddress(), [&] {
                           (void)m.readKeyboardData();
                           order.push_back(9);
                       }});
    m.disableInterrupts();
    m.keyboard.pushScanCode(0x39);
    m.spend(60'000'000);  // past the first tick at the BIOS rate
    EXPECT_TRUE(order.empty());
    m.enableInterrupts();
    EXPECT_EQ(order, (std::vector<int>{8, 9}));
}

TEST(MachineTime, TimerKeepsItsRateWhateverThePaceOfFlips) {
    test::Rig rig;
    Machine& m = *rig.machine;
    int ticks = 0;
    m.setVector(0x08, {m.newHandlerAddress(), [&] { ++ticks; }});
    rig.game->machine.pit.writeControl(0x36);
    m.pit.writeData(0, 0x00);
    m.pit.writeData(0, 0x96);
    int64_t start = m.now();
    // The first tick is a whole new period after the count is loaded.
    while (ticks == 0) m.spend(10'000);
    EXPECT_NEAR(static_cast<double>(m.now() - start), 38400e9 / 1193182, 20'000.0);
    m.setFlipInterval(1'000'000'000 / 20);
    ticks = 0;
    start = m.now();
    for (int i = 0; i < 100; ++i)
        setDisplayStart(*rig.game, static_cast<uint16_t>(i % 2 ? 8000 : 0));
    double seconds = static_cast<double>(m.now() - start) / 1e9;
    EXPECT_NEAR(seconds, 99.0 / 20, 0.05);
    EXPECT_NEAR(ticks / seconds, 31.07, 0.5);
}

TEST(MachineTime, DelayAndPacingFollowEmulatedTime) {
    test::Rig rig;
    int64_t t = rig.machine->now();
    rig.machine->delayMs(250);
    EXPECT_EQ(rig.machine->now() - t, 250'000'000);
    rig.machine->setFlipInterval(1'000'000'000 / 35);
    setDisplayStart(*rig.game, 0);
    t = rig.machine->now();
    setDisplayStart(*rig.game, 8000);
    EXPECT_GE(rig.machine->now() - t, 1'000'000'000 / 35 - 100'000);
}

}  // namespace
}  // namespace zk
