// Sprite bank files: what a sound bank looks like in memory, every way a file can be
// broken, and the stop a broken or missing file leads to.

#include "game/display/sprite_bank.h"

#include <gtest/gtest.h>

#include <functional>

#include "sprite_fixture.h"
#include "test_support.h"

namespace zk {
namespace {

using test::putWord;

// Two records, the second one 3 rows of 2 bytes.
std::vector<uint8_t> soundFile() {
    // Record 0 takes 2 + 5 * 2 = 12 bytes and record 1 takes 2 + 5 * 6 = 32, so the data area is
    // 44 bytes with offsets 0 and 12. The fault messages expected below are built on these sizes.
    return test::bankFileBytes({test::spriteRecordBytes({"12", "3."}),
                                test::spriteRecordBytes({"................", "f", "0"})});
}

// Overwrites a word in place, low byte first. There is no bounds check, so at + 1 must still lie
// in the file. In a bank file the sprite count is at 0 and the offset of sprite i at 4 + 2 * i.
void setWord(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f[at] = static_cast<uint8_t>(v & 0xFF);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(SpriteBank, ASoundFileGivesRecordsInsideItsDataArea) {
    // Records in any order and shared by several sprites.
    const auto a = test::spriteRecordBytes({"1", "2"});
    const auto b = test::spriteRecordBytes({"...............f"});
    // b is stored first, yet sprites 0 and 2 both point at a (offset 12) and sprite 1 at b (offset
    // 0). A parser that assumed ascending or unique offsets would fail here.
    std::vector<uint8_t> data(b);
    data.insert(data.end(), a.begin(), a.end());
    std::vector<uint8_t> file;
    putWord(file, 3);
    putWord(file, static_cast<uint16_t>(data.size()));
    putWord(file, static_cast<uint16_t>(b.size()));
    putWord(file, 0);
    putWord(file, static_cast<uint16_t>(b.size()));
    file.insert(file.end(), data.begin(), data.end());

    SpriteBank bank;
    ASSERT_EQ(parseSpriteBank(file, bank), "");
    EXPECT_EQ(bank.spriteCount, 3);
    EXPECT_EQ(bank.dataSize, data.size());
    const SpriteRecord first = bank.record(0);
    EXPECT_EQ(first.height, 2);
    EXPECT_EQ(first.width, 1);
    // The mask follows the height and width bytes. It points into the bank's own data, so a record
    // is usable only while that buffer stays in place.
    EXPECT_EQ(first.mask, bank.data.data() + b.size() + 2);
    EXPECT_EQ(first.plane(1)[1], 0x80);  // colour 2 in row 1: plane 1
    EXPECT_EQ(bank.record(2).mask, first.mask);
    const SpriteRecord second = bank.record(1);
    EXPECT_EQ(second.width, 2);
    // Colour f sets all four planes, and column 15 is the lowest bit of the row's second byte:
    // 0x80 >> 7.
    EXPECT_EQ(second.plane(3)[1], 0x01);
    // An index outside the bank, above or below, yields an empty record instead of a read past the
    // offsets.
    EXPECT_FALSE(bank.has(3));
    EXPECT_EQ(bank.record(3).mask, nullptr);
    EXPECT_EQ(bank.record(-1).height, 0);

    // Back to the same bytes.
    EXPECT_EQ(serialiseSpriteBank(bank), file);
    SpriteBank again;
    ASSERT_EQ(parseSpriteBank(serialiseSpriteBank(bank), again), "");
    EXPECT_EQ(again.offsets, bank.offsets);
    EXPECT_EQ(again.data, bank.data);
}

TEST(SpriteBank, LimitsThatAreStillSound) {
    SpriteBank bank;
    // 200 sprites sharing one record 7 bytes wide (a silhouette-only width) and 255 rows.
    const auto record = test::spriteRecordBytes(std::vector<std::string>(255, "1"), 7);
    std::vector<uint8_t> file;
    putWord(file, 200);
    // One record is 2 + 5 * 255 * 7 = 8927 bytes. Two hundred copies would not fit the 16-bit size
    // word, hence the sharing.
    putWord(file, static_cast<uint16_t>(record.size()));
    for (int i = 0; i < 200; ++i) putWord(file, 0);
    file.insert(file.end(), record.begin(), record.end());
    ASSERT_EQ(parseSpriteBank(file, bank), "");
    EXPECT_EQ(bank.record(199).width, 7);
    EXPECT_EQ(bank.record(199).height, 255);
    // No sprites at all is a sound, if useless, bank.
    ASSERT_EQ(parseSpriteBank(std::vector<uint8_t>{0, 0, 0, 0}, bank), "");
    EXPECT_FALSE(bank.has(0));
}

TEST(SpriteBank, BrokenFilesAreRejectedWithWhatIsWrong) {
    const auto base = soundFile();
    // The 4-byte header plus two 2-byte offsets. Record 1 starts 12 bytes further on, so dataStart
    // + 12 is its height and dataStart + 13 its width.
    const size_t dataStart = 8;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        const char* fault;
    };
    // Each case damages a fresh copy in one way. With 201 sprites the header alone would need 406
    // bytes of a 52-byte file, yet the count limit is the fault expected. Offset 43 is inside the
    // area but leaves no room for both size bytes. Four rows make record 1 2 + 5 * 8 = 42 bytes,
    // ending at 54, which is 10 past 44.
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }, "file of 0 bytes is shorter than its 4-byte header"},
        {"three bytes", [](auto& f) { f.resize(3); }, "shorter than its 4-byte header"},
        {"offsets cut off", [](auto& f) { f.resize(7); },
         "shorter than its header of 8 bytes (2 sprites)"},
        {"201 sprites", [](auto& f) { setWord(f, 0, 201); }, "holds 201 sprites, at most 200"},
        {"65535 sprites", [](auto& f) { setWord(f, 0, 0xFFFF); }, "holds 65535 sprites"},
        {"data cut short", [](auto& f) { f.pop_back(); },
         "data area has 43 bytes, the header says 44"},
        {"a byte after the data", [](auto& f) { f.push_back(0); },
         "1 byte after the data area of 44 bytes"},
        {"offset past the end", [](auto& f) { setWord(f, 6, 44); },
         "sprite 1: offset 44 lies outside the data area"},
        {"offset on the last byte", [](auto& f) { setWord(f, 6, 43); },
         "sprite 1: offset 43 lies outside the data area"},
        {"record runs past the end",
         [&](auto& f) { f[dataStart + 12] = 4; },  // 4 rows where the data holds 3
         "sprite 1: record of 4 rows of 2 bytes at offset 12 runs 10 bytes past the data area"},
        {"height 0", [&](auto& f) { f[dataStart] = 0; }, "sprite 0: height 0"},
        {"width 0", [&](auto& f) { f[dataStart + 13] = 0; }, "sprite 1: width 0 bytes"},
        {"width 8", [&](auto& f) { f[dataStart + 1] = 8; },
         "sprite 0: width 8 bytes, allowed are 1 to 7"},
    };
    for (const Case& c : cases) {
        auto file = base;
        c.breakIt(file);
        SpriteBank bank;
        // A leftover value, so that the zero expected below proves the parser cleared the bank.
        bank.spriteCount = 9;
        const std::string fault = parseSpriteBank(file, bank);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": got \"" << fault << "\"";
        EXPECT_EQ(bank.spriteCount, 0) << c.what << ": a broken bank is left empty";
        EXPECT_TRUE(bank.data.empty()) << c.what;
    }
}

TEST(SpriteBank, LoadingReadsTheFileByItsBareName) {
    test::Rig rig;
    // Stored in upper case and requested in lower case, so the lookup has to ignore case.
    rig.machine->dos.provideFile("BLOCKS.SPR", soundFile());
    loadSpriteBank(*rig.game, "blocks.spr", rig.game->blocksBank);
    EXPECT_EQ(rig.game->blocksBank.spriteCount, 2);
    EXPECT_EQ(rig.game->blocksBank.record(1).height, 3);
}

TEST(SpriteBank, AMissingOrBrokenFileStopsTheProgramNamingTheFile) {
    struct Case {
        bool present;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    auto broken = soundFile();
    broken.push_back(7);
    const Case cases[] = {
        {false, {}, "file not found"},
        {true, {1, 0}, "shorter than its 4-byte header"},
        {true, broken, "1 byte after the data area"},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps earlier messages out of printed and starts in graphics
        // mode, so text mode at the end is a real change.
        test::Rig rig;
        if (c.present) rig.machine->dos.provideFile("ships.spr", c.bytes);
        try {
            loadSpriteBank(*rig.game, "ships.spr", rig.game->shipsBank);
            ADD_FAILURE() << c.fault << ": loading went on";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        // Must be fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(rig.printed.empty()) << c.fault;
        EXPECT_NE(rig.printed.back().find("ships.spr"), std::string::npos) << rig.printed.back();
        EXPECT_NE(rig.printed.back().find(c.fault), std::string::npos) << rig.printed.back();
        EXPECT_EQ(rig.machine->vga.mode(), VideoMode::Text) << "the machine is restored first";
    }
}

}  // namespace
}  // namespace zk
