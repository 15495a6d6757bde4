// Small text in the 8x8 font and big text made of block sprites.

#include "game/display/text.h"

#include <gtest/gtest.h>

#include <numeric>

#include "game/display/video.h"
#include "sprite_fixture.h"
#include "test_support.h"

namespace zk {
namespace {

using test::expectRestingState;
using test::Rig;

// Bit 7 is the leftmost pixel of a row. The rows 0x0F and 0xF0 light only the right and only the
// left half, so a glyph drawn mirrored or upside down would not match.
constexpr uint8_t kGlyph[8] = {0x81, 0x42, 0x24, 0x18, 0xFF, 0x0F, 0xF0, 0xAA};

// Glyphs lie one after another, eight bytes each, so code 200 starts at byte 1600 and code 255
// ends at byte 2047. The product is computed as int, so a high code does not wrap.
void setGlyph(Game& g, uint8_t code, const uint8_t (&rows)[8]) {
    std::copy(std::begin(rows), std::end(rows), g.font.glyphs.begin() + code * 8);
}

// Gives all 320 x 200 pixels of a page one colour by filling each plane with that colour's bit.
// For colour 6 (binary 0110) planes 1 and 2 get 0xFF and planes 0 and 3 get 0. One plane takes
// 8000 bytes, 40 per line.
void fillPage(Vga& vga, uint16_t page, int colour) {
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 8000; ++i)
            vga.pokePlane(k, static_cast<uint16_t>(page + i), (colour >> k) & 1 ? 0xFF : 0x00);
}

TEST(Text, GlyphsMatchThePixelReferenceAtEveryEdge) {
    Rig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    setGlyph(g, 200, kGlyph);  // a code above 127 finds its glyph too
    g.display.drawPage = kPage1;
    // At -8 the glyph is just off the left edge and at -7 one column shows; 312 is the last x
    // where all of it fits and 319 leaves one column. At 32767 a right edge worked out in 16 bits
    // would wrap to a negative number.
    const int xs[] = {-9, -8, -7, -3, -1, 0, 1, 7, 8, 300, 311, 312, 313, 316, 319, 320, 32767};
    const int ys[] = {-32768, -9, -8, -7, -3, 0, 1, 100, 142, 143, 146, 149, 150};
    for (int x : xs) {
        for (int y : ys) {
            SCOPED_TRACE(::testing::Message() << "glyph at (" << x << ", " << y << ")");
            // Both pages are refilled for every position because the previous glyph is still
            // there. Colour 6 instead of black shows that clear glyph bits leave the background
            // alone, and page 0 shows that drawing stays on the page chosen by drawPage.
            fillPage(vga, 0, 6);
            fillPage(vga, kPage1, 6);
            // A set/reset value that differs from the glyph's colour is left behind first, so a
            // glyph painted with the stale value would come out as 3 instead of 0xB.
            vga.setSetReset(3);
            g.font.fontColour = 0x1B;  // only the low four bits reach the pixels
            drawChar(g, 200, static_cast<int16_t>(x), static_cast<int16_t>(y));
            expectRestingState(vga);
            for (int page : {0, 1})
                for (int py = 0; py < 200; ++py)
                    for (int px = 0; px < 320; ++px) {
                        // Column and row inside the glyph, in int so that the extreme positions
                        // cannot overflow. With x = -3, screen column 0 gives c = 3, which tests
                        // bit 4 of the row.
                        const int c = px - x, r = py - y;
                        const bool set = page == 1 && py < 150 && c >= 0 && c < 8 && r >= 0 &&
                                         r < 8 && ((kGlyph[r] >> (7 - c)) & 1);
                        // ASSERT stops at the first wrong pixel; one bad position could otherwise
                        // report thousands of them.
                        ASSERT_EQ(vga.pixel(static_cast<uint16_t>(page * kPage1), px, py),
                                  set ? 0xB : 6)
                            << "page " << page << " pixel (" << px << ", " << py << ")";
                    }
        }
    }
}

TEST(Text, GlyphClippingKeepsTheRowsAndColumnsInsideThePlayArea) {
    struct Case {
        int x, y;
        int left, top, right, bottom;  // the painted box on the page; right < left: nothing
    };
    const Case cases[] = {
        {100, 146, 100, 146, 107, 149},  // top 4 rows
        {100, -3, 100, 0, 107, 4},       // bottom 5 rows on lines 0..4
        {316, 20, 316, 20, 319, 27},     // left 4 columns
        {-3, 20, 0, 20, 4, 27},          // columns 3..7 on screen columns 0..4
        {-8, 20, 0, 0, -1, 0},          {320, 20, 0, 0, -1, 0},
        {100, 150, 0, 0, -1, 0},        {100, -8, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "glyph at (" << c.x << ", " << c.y << ")");
        // Each case gets its own machine, so the page starts black and nothing from an earlier
        // case can fill the expected box.
        Rig rig;
        Game& g = *rig.game;
        const Vga& vga = rig.machine->vga;
        // With every glyph solid, the painted area is exactly the clipped 8 x 8 box, and which
        // letter is drawn makes no difference.
        g.font.glyphs.fill(0xFF);
        g.font.fontColour = 9;
        // Counted after the setup, so the difference is the work of drawChar alone. A glyph that
        // is wholly outside must return before it touches a port.
        const uint64_t before = rig.machine->portAccesses();
        drawChar(g, 'M', static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // The bounds are inclusive. For the empty cases left is 0 and right is -1, so no
                // pixel counts as inside and the whole page must stay 0.
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                ASSERT_EQ(vga.pixel(0, x, y), inside ? 9 : 0) << "(" << x << ", " << y << ")";
            }
        if (c.right < c.left) {
            EXPECT_EQ(rig.machine->portAccesses(), before) << "nothing to draw";
        }
        expectRestingState(vga);
    }
}

TEST(Text, TextIsDrawnGlyphByGlyphAndKeepsItsColour) {
    Rig rig;
    Game& g = *rig.game;
    const Vga& vga = rig.machine->vga;
    const uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Only the first column of the bar is lit: a space drawn at x 108 colours that pixel and
    // leaves 109 black, which tells it apart from both a skipped space and a solid cell.
    const uint8_t bar[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    setGlyph(g, 'A', block);
    setGlyph(g, ' ', bar);  // the space is drawn with its own glyph like any other

    const uint64_t before = rig.machine->portAccesses();
    // The colour is stored whole, 0x2D and not just its low four bits, and with no characters to
    // draw the port count must not move.
    drawText(g, "", 10, 10, 0x2D);
    EXPECT_EQ(g.font.fontColour, 0x2D) << "an empty text still sets the colour";
    EXPECT_EQ(rig.machine->portAccesses(), before);

    // The three cells start at x 100, 108 and 116, so the text ends at 123 and column 124 must
    // still be black.
    drawText(g, "A A", 100, 40, 3);
    drawShadowText(g, "A", 200, 40, 5, 12);
    EXPECT_EQ(g.font.fontColour, 12);
    for (int y = 40; y < 48; ++y) {
        EXPECT_EQ(vga.pixel(0, 100, y), 3);
        EXPECT_EQ(vga.pixel(0, 107, y), 3);
        EXPECT_EQ(vga.pixel(0, 108, y), 3);  // the space's bar
        EXPECT_EQ(vga.pixel(0, 109, y), 0);
        EXPECT_EQ(vga.pixel(0, 116, y), 3);
        EXPECT_EQ(vga.pixel(0, 124, y), 0);
        EXPECT_EQ(vga.pixel(0, 200, y), 12);
        EXPECT_EQ(vga.pixel(0, 207, y), 12);
        EXPECT_EQ(vga.pixel(0, 208, y), y == 40 ? 0 : 5) << "the shadow one pixel right";
    }
    for (int x = 200; x < 210; ++x)
        EXPECT_EQ(vga.pixel(0, x, 48), x == 200 || x == 209 ? 0 : 5) << "and one down";
    expectRestingState(vga);
}

TEST(Text, TheFontFileIsExactly2048Bytes) {
    {
        Rig rig;
        // The values wrap in a byte, so the file counts 0 to 255 eight times over and a load that
        // started a byte early or late would not compare equal.
        std::vector<uint8_t> font(2048);
        std::iota(font.begin(), font.end(), 0);
        // Stored under an upper-case name and loaded by a lower-case one: the lookup must ignore
        // case.
        rig.machine->dos.provideFile("KRAVN.FNT", font);
        loadSmallFont(*rig.game, "kravn.fnt");
        EXPECT_TRUE(std::equal(font.begin(), font.end(), rig.game->font.glyphs.begin()));
        EXPECT_EQ(rig.game->font.fontColour, 4);
        EXPECT_EQ(rig.game->font.height, 8);
    }
    // A size of -1 stands for no file at all. 2047 and 2049 lie one byte to either side of the
    // accepted size, so neither a short nor a long file may pass.
    for (int size : {-1, 0, 2047, 2049}) {
        SCOPED_TRACE(size);
        Rig rig;
        if (size >= 0)
            rig.machine->dos.provideFile("kravn.fnt",
                                         std::vector<uint8_t>(static_cast<size_t>(size)));
        // The message must already be printed when ProgramExit is thrown. The ASSERT after it
        // keeps back() from being called on an empty list.
        EXPECT_THROW(loadSmallFont(*rig.game, "kravn.fnt"), ProgramExit);
        ASSERT_FALSE(rig.printed.empty());
        EXPECT_NE(rig.printed.back().find("kravn.fnt"), std::string::npos) << rig.printed.back();
        EXPECT_NE(rig.printed.back().find(size < 0 ? "not found" : std::to_string(size) + " bytes"),
                  std::string::npos)
            << rig.printed.back();
    }
}

// A blocks bank whose sprite i says which it is: 16 x 2 pixels, all opaque; row 0 holds
// i in binary in its left byte (colour 15 for 1, colour 1 for 0) and colour 9 in its
// right byte, row 1 is colour 9.
SpriteBank numberedBank(int count) {
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < count; ++i) {
        std::string row0;
        // The highest bit goes leftmost: sprite 69 (binary 01000101) gets \"1f111f1f\". Eight
        // pixels hold indices up to 255, which limits how large count may be.
        for (int bit = 7; bit >= 0; --bit) row0 += (i >> bit) & 1 ? 'f' : '1';
        records.push_back(test::spriteRecordBytes({row0 + "99999999", std::string(16, '9')}));
    }
    return test::bankFromRecords(records);
}

// The sprite drawn with its top-left pixel at (x, y), or -1.
int cellAt(const Vga& vga, int x, int y) {
    // The right half is checked first: unless all eight pixels are the marker colour 9, what
    // stands here is background, a shadow or a sprite at another offset, and its left half must
    // not be read as a number.
    for (int c = 8; c < 16; ++c)
        if (vga.pixel(0, x + c, y) != 9) return -1;
    int index = 0;
    for (int c = 0; c < 8; ++c) {
        const int p = vga.pixel(0, x + c, y);
        if (p == 15)
            index |= 0x80 >> c;
        else if (p != 1)
            return -1;
    }
    return index;
}

// A shadow is the sprite's shape in a single colour, so the full 16 x 2 box of a numbered sprite
// must have it, including the pixels that differ in the sprite itself.
bool shadowAt(const Vga& vga, int x, int y, int colour) {
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 16; ++c)
            if (vga.pixel(0, x + c, y + r) != colour) return false;
    return true;
}

TEST(Text, BigTextIsCentredInSixteenPixelCellsWithShadows) {
    Rig rig;
    Game& g = *rig.game;
    const Vga& vga = rig.machine->vga;
    g.blocksBank = numberedBank(200);
    g.display.shadowColour = 14;
    drawBigText(g, "GAME OVER", 60);
    const char* text = "GAME OVER";
    for (int i = 0; i < 9; ++i) {
        // Nine cells of 16 pixels are 144 wide, and (320 - 144) / 2 = 88.
        const int x = 88 + 16 * i;
        SCOPED_TRACE(::testing::Message() << "cell " << i << " at x " << x);
        if (text[i] == ' ') {
            for (int c = 0; c < 16; ++c) EXPECT_EQ(vga.pixel(0, x + c, 60), 0);
            // The shadows of the neighbouring cells end at x + 2 and begin again at x + 19, so
            // this box would be filled only by a shadow of the space itself.
            EXPECT_FALSE(shadowAt(vga, x + 3, 63, 14));
            continue;
        }
        EXPECT_EQ(cellAt(vga, x, 60), text[i] + 4);
        EXPECT_TRUE(shadowAt(vga, x + 3, 63, 14));
    }
    EXPECT_EQ(vga.pixel(0, 87, 60), 0);
    EXPECT_EQ(vga.pixel(0, 88 + 144, 60), 0);
    expectRestingState(vga);
}

TEST(Text, BigCharactersAreUpperCasedAndStopAtTheEndOfTheBank) {
    struct Case {
        std::string text;
        int bankSize;
        std::vector<int> sprites;  // per cell, -1 for none
    };
    // 'z' becomes 'Z' (90) and shows sprite 94, while '{' (123) stays and shows 127. Codes above
    // 127 must count as unsigned: 0xC3 is 195 and gives 199, the last sprite of 200.
    const Case cases[] = {
        {"a", 200, {69}},
        {"az{`", 200, {69, 94, 127, 100}},     // only a..z change
        {"\xC3\xC4\xFF", 200, {199, -1, -1}},  // sprite 200 and up does not exist
        {"Z~", 106, {94, -1}},                 // nor past a short bank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig;
        Game& g = *rig.game;
        g.blocksBank = numberedBank(c.bankSize);
        g.display.shadowColour = 0;
        drawBigText(g, c.text, 20);
        // Each character moves the start 8 pixels left of the middle, those without a sprite too:
        // \"Z~\" starts at 144 although only the Z is visible.
        const int x0 = 160 - 8 * static_cast<int>(c.text.size());
        for (size_t i = 0; i < c.sprites.size(); ++i) {
            EXPECT_EQ(cellAt(rig.machine->vga, x0 + 16 * static_cast<int>(i), 20), c.sprites[i])
                << "cell " << i;
            if (c.sprites[i] < 0) {
                for (int x = 0; x < 16; ++x)
                    EXPECT_EQ(rig.machine->vga.pixel(0, x0 + 16 * static_cast<int>(i) + x, 20), 0);
            }
        }
    }
}

TEST(Text, BigTextLongerThanTheScreenStaysCentred) {
    Rig rig;
    Game& g = *rig.game;
    g.blocksBank = numberedBank(200);
    g.display.shadowColour = 14;
    drawBigText(g, "ABCDEFGHIJKLMNOPQRSTUV", 30);  // 22 cells from x = -16
    // A lies wholly left of the screen at -16, B starts at 0, U at 304, and V at 320 is off the
    // right side. Clipping a cell must not shift the others.
    EXPECT_EQ(cellAt(rig.machine->vga, 0, 30), 'B' + 4);
    EXPECT_EQ(cellAt(rig.machine->vga, 304, 30), 'U' + 4);
    // A's shadow starts at -16 + 3 = -13 and reaches x 2, so it is visible although A is not. B's
    // own shadow begins at x 3.
    EXPECT_EQ(rig.machine->vga.pixel(0, 0, 33), 14) << "the shadow of A shows at the left edge";
}

TEST(Text, BigNumbersUseTheirOwnDigitsAndEveryDigit) {
    struct Case {
        uint32_t value;
        std::string digits;
    };
    // 65536 no longer fits in 16 bits, and the last value is the largest of 32 bits, with ten
    // digits.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {65535, "65535"}, {65536, "65536"}, {4294967295u, "4294967295"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Rig rig;
        Game& g = *rig.game;
        const Vga& vga = rig.machine->vga;
        g.blocksBank = numberedBank(200);
        g.display.shadowColour = 14;
        // With true the digits themselves are drawn, with false only their shapes in the shadow
        // colour. The shapes go exactly to the given position, without the offset of 3 that
        // drawBigText adds.
        drawBigNumber(g, c.value, 0, 10, true);
        drawBigNumber(g, c.value, 0, 40, false);
        const int n = static_cast<int>(c.digits.size());
        for (int i = 0; i < n; ++i) {
            // Digits in numbers use sprites 96 to 105: '0' is 48, plus 48. The same digit in big
            // text would take its code plus 4, sprite 52.
            EXPECT_EQ(cellAt(vga, 16 * i, 10), c.digits[static_cast<size_t>(i)] + 48)
                << "digit " << i;
            EXPECT_TRUE(shadowAt(vga, 16 * i, 40, 14)) << "digit " << i;
        }
        if (n < 20) {
            EXPECT_EQ(vga.pixel(0, 16 * n, 10), 0) << n << " digits take " << 16 * n << " pixels";
            EXPECT_EQ(vga.pixel(0, 16 * n, 40), 0);
        }
        expectRestingState(vga);
    }
}

TEST(Text, BigCharacterCoversItsOwnShadow) {
    Rig rig;
    Game& g = *rig.game;
    // The first 69 records are fillers that give 'A' (65 + 4) its index. Sprite 69 is eight rows
    // high, tall enough to overlap a shadow that starts three lines lower.
    std::vector<std::vector<uint8_t>> records(70, test::spriteRecordBytes({std::string(16, '1')}));
    records[69] = test::spriteRecordBytes(std::vector<std::string>(8, std::string(16, '5')));
    g.blocksBank = test::bankFromRecords(records);
    g.display.shadowColour = 14;
    drawBigText(g, "A", 60);  // one cell at x 152, its shadow at (155, 63)
    const Vga& vga = rig.machine->vga;
    EXPECT_EQ(vga.pixel(0, 160, 65), 5);  // where both fall, the character wins
    EXPECT_EQ(vga.pixel(0, 169, 69), 14);
    EXPECT_EQ(vga.pixel(0, 153, 61), 5);
    EXPECT_EQ(vga.pixel(0, 153, 69), 0);
}

}  // namespace
}  // namespace zk
