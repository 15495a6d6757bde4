// Sprites and silhouettes on the modelled adapter: every clip case against a
// pixel-by-pixel reference, the register state they leave, and the calls that must not
// touch the hardware at all.

#include "game/display/blitter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/display/text.h"
#include "game/display/video.h"
#include "golden_support.h"
#include "sprite_fixture.h"
#include "test_support.h"

namespace zk {
namespace {

using test::expectRestingState;
using test::Rig;

// Linear congruential generator on 32 unsigned bits, so the multiplication wraps modulo 2^32 and a
// seed gives the same bytes on every platform. The byte comes from bits 16 to 23 because the
// lowest bits of such a generator repeat after very few steps. Seed 5 yields 223 first.
struct Lcg {
    uint32_t state;
    uint8_t next() {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    }
};

// A record of random shape and colours; transparent pixels have no colour bits, as
// valid data must, and some opaque pixels are colour 0.
std::vector<uint8_t> randomRecord(int h, int w, uint32_t seed) {
    Lcg rng{seed};
    // Bytes in one plane. The record is height, width, the mask and four colour planes of n bytes:
    // 10 rows of width 2 give n = 20, 102 bytes in all, with plane 0 starting at 22.
    const size_t n = static_cast<size_t>(h) * w;
    std::vector<uint8_t> out(2 + 5 * n);
    out[0] = static_cast<uint8_t>(h);
    out[1] = static_cast<uint8_t>(w);
    for (size_t i = 0; i < n; ++i) {
        // A bit of the OR is set about three times in four, so most pixels are opaque. The order
        // in which the two calls run is unspecified, but OR gives the same mask either way.
        const uint8_t mask = rng.next() | rng.next();
        out[2 + i] = mask;
        for (int k = 0; k < 4; ++k) out[2 + (k + 1) * n + i] = rng.next() & mask;
    }
    return out;
}

// Hands over a pointer into the vector, just past the two header bytes, so the vector must outlive
// the use of the record.
SpriteRecord recordOf(const std::vector<uint8_t>& bytes) {
    return SpriteRecord{bytes[0], bytes[1], bytes.data() + 2};
}

// Plane bytes of video offsets [0, kRegion): page 0, page 1 and the picture scratch.
constexpr size_t kRegion = 24000;
using Planes = std::array<std::vector<uint8_t>, 4>;

// One generator runs through the four planes in turn, so the seed fixes the whole region and the
// planes differ from one another.
Planes randomPlanes(uint32_t seed) {
    Lcg rng{seed};
    Planes p;
    for (auto& plane : p) {
        plane.resize(kRegion);
        for (auto& b : plane) b = rng.next();
    }
    return p;
}

// Afterwards the card and p agree byte for byte over the region, which is what lets a copy of p
// serve as the start of the expected picture.
void load(Vga& vga, const Planes& p) {
    for (int k = 0; k < 4; ++k)
        for (size_t i = 0; i < kRegion; ++i) vga.pokePlane(k, static_cast<uint16_t>(i), p[k][i]);
}

// What drawing the record at (x, y) must do, one pixel at a time.
void referenceDraw(Planes& p, uint16_t page, const SpriteRecord& s, int x, int y, bool silhouette,
                   int shadow) {
    // Width counts bytes of eight pixels, hence the 8 * w columns below.
    const int w = s.width;
    for (int r = 0; r < s.height; ++r) {
        for (int c = 0; c < 8 * w; ++c) {
            const int sx = x + c, sy = y + r;
            // Clipping is per pixel: 320 columns and 150 lines. Lines from 150 on belong to the
            // status panel and must keep their contents.
            if (sx < 0 || sx >= 320 || sy < 0 || sy >= 150) continue;
            // The leftmost pixel is the high bit. With w = 2, row 1, column 10 is byte 1 * 2 + 1 =
            // 3, bit 7 - 2 = 5.
            const size_t byte = static_cast<size_t>(r) * w + c / 8;
            const int bit = 7 - c % 8;
            const bool opaque = (s.mask[byte] >> bit) & 1;
            // A line is 40 bytes. At x = -3, sprite column 13 lands on screen column 10: byte 1 of
            // the line, bit 0x20.
            const size_t at = page + 40 * sy + sx / 8;
            const auto screenBit = static_cast<uint8_t>(0x80 >> (sx % 8));
            for (int k = 0; k < 4; ++k) {
                bool set;
                // A silhouette takes its shape from the mask and its colour from shadow, ignoring
                // the record's colour planes. A sprite ORs its colour bits in even where the mask
                // is clear, so a stray bit there alters the background.
                if (silhouette)
                    set = opaque ? ((shadow >> k) & 1) : ((p[k][at] & screenBit) != 0);
                else
                    set = ((s.plane(k)[byte] >> bit) & 1) || (!opaque && (p[k][at] & screenBit));
                p[k][at] =
                    static_cast<uint8_t>(set ? (p[k][at] | screenBit) : (p[k][at] & ~screenBit));
            }
        }
    }
}

// Compares the region with expected and puts the background back where it differs.
::testing::AssertionResult sameAndReset(Vga& vga, const Planes& expected,
                                        const Planes& background) {
    int diffs = 0;
    std::string first;
    // The loop runs on after a mismatch, since it also restores the background for the next case.
    // Only the first difference is described; the others are counted.
    for (int k = 0; k < 4; ++k) {
        for (size_t i = 0; i < kRegion; ++i) {
            const auto at = static_cast<uint16_t>(i);
            const uint8_t got = vga.planeByte(k, at);
            if (got != expected[k][i] && diffs++ == 0)
                first = "plane " + std::to_string(k) + " offset " + std::to_string(i) + ": got " +
                        std::to_string(got) + ", expected " + std::to_string(expected[k][i]);
            // Measured against the background, not against expected: pixels the sprite was right
            // to change must be undone too.
            if (got != background[k][i]) vga.pokePlane(k, at, background[k][i]);
        }
    }
    if (diffs == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << diffs << " bytes differ, first " << first;
}

// At rest, a plain byte write reaches all four planes unaltered: full map mask, no set/reset, no
// rotation or logic function, write mode 0, full bit mask. The set/reset value itself is left out,
// since it has no effect while its enable register is 0.
bool atRest(const Vga& vga) {
    return vga.mapMask() == 0x0F && vga.gcRegister(gc::kEnableSetReset) == 0 &&
           vga.gcRegister(gc::kDataRotate) == 0 && vga.gcRegister(gc::kMode) == 0 &&
           vga.gcRegister(gc::kColorDontCare) == 0x0F && vga.gcRegister(gc::kBitMask) == 0xFF;
}

// Leftovers a drawing routine must not depend on: set/reset is "any" at rest, and the
// index registers point wherever the last routine left them.
void scribbleIndexes(Vga& vga) {
    // Colour 11, unlike the shadow colour 13 of the sweep, so a silhouette painted with the
    // leftover value would show.
    vga.setSetReset(0x0B);
    vga.gcSelect(gc::kDataRotate);
    vga.sequencerSelect(0);
}

// Draws records of each permitted width at the given positions on page 1 and compares with the
// reference. One machine serves all cases because sameAndReset puts the background back after
// each. A failed ASSERT leaves this function only, so a caller's next sweep still runs.
void sweep(const std::vector<std::pair<int, int>>& positions, int height, bool silhouette) {
    Rig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    g.display.drawPage = kPage1;
    const Planes background = randomPlanes(77);
    load(vga, background);
    const int shadow = 13;
    g.display.shadowColour = shadow;
    for (int w = 1; w <= (silhouette ? kMaxSpriteWidth : kMaxSolidWidth); ++w) {
        // The seed is unique to width and height, as heights stay below 1000: width 2 and height
        // 10 give 2010.
        const auto bytes = randomRecord(height, w, static_cast<uint32_t>(w * 1000 + height));
        const SpriteRecord s = recordOf(bytes);
        for (auto [x, y] : positions) {
            SCOPED_TRACE(::testing::Message()
                         << (silhouette ? "silhouette" : "sprite") << " w " << w << " h " << height
                         << " at (" << x << ", " << y << ")");
            Planes expected = background;
            referenceDraw(expected, kPage1, s, x, y, silhouette, shadow);
            scribbleIndexes(vga);
            if (silhouette)
                drawSilhouette(g, s, static_cast<int16_t>(x), static_cast<int16_t>(y));
            else
                drawSprite(g, s, static_cast<int16_t>(x), static_cast<int16_t>(y));
            ASSERT_TRUE(atRest(vga));
            ASSERT_TRUE(sameAndReset(vga, expected, background));
        }
    }
}

std::vector<std::pair<int, int>> clipPositions() {
    std::vector<std::pair<int, int>> out;
    // Every shift at both edges, every way of losing whole bytes on the left, the
    // spill byte reaching and passing column 319.
    const int xs[] = {-60, -57, -56, -49, -48, -47, -41, -40, -33, -17, -16, -15, -9,  -8,
                      -7,  -3,  -1,  0,   1,   5,   7,   8,   100, 263, 264, 265, 270, 271,
                      272, 273, 279, 280, 303, 311, 312, 313, 316, 319, 320, 327};
    // For the ten-row records these positions are used with, -5 cuts the top five rows, 70 cuts
    // none and 145 cuts the bottom five.
    for (int x : xs)
        for (int y : {-5, 70, 145}) out.emplace_back(x, y);
    // Ten rows again: -10 is just off the top and -9 leaves one row; 140 still fits whole, 141
    // loses a row, 149 shows one and 150 none. The three columns cut the left edge, neither edge,
    // and the right edge.
    for (int y : {-12, -10, -9, -1, 0, 1, 139, 140, 141, 147, 149, 150, 151})
        for (int x : {-3, 100, 316}) out.emplace_back(x, y);
    return out;
}

TEST(Blitter, SpritesMatchThePixelReferenceInEveryClipCase) {
    sweep(clipPositions(), 10, false);
}

TEST(Blitter, SilhouettesMatchThePixelReferenceInEveryClipCase) {
    sweep(clipPositions(), 10, true);
}

// With 200 rows both ends can be cut at once: at y = -20 rows 0 to 19 fall above the screen, rows
// 20 to 169 fill the play area, and the last 30 must not reach the panel.
TEST(Blitter, RecordsTallerThanThePlayAreaStopAboveTheStatusPanel) {
    const std::vector<std::pair<int, int>> positions = {{-3, -5}, {100, -1}, {316, -20}, {8, 0}};
    sweep(positions, 200, false);
    sweep(positions, 200, true);
}

// Sixteen columns, each its own colour, and a second row of alternate pixels.
const std::vector<std::string> kStripe = {"0123456789abcdef", "f.e.d.c.b.a.9.8."};

TEST(Blitter, ClipEdgesPutTheRightSpriteColumnsOnTheRightScreenColumns) {
    struct Case {
        int x;
        int firstScreenColumn;  // where the first visible sprite column lands
        int firstSpriteColumn;
        int visibleColumns;
    };
    // At x = -3 screen column 0 shows sprite column 3 and the 13 columns left end at screen column
    // 12. At x = 307 only 320 - 307 = 13 columns fit.
    const Case cases[] = {
        {319, 319, 0, 1},  // only column 0, at the last screen column
        {-8, 0, 8, 8},     // the second byte lands on screen bytes 0
        {-3, 0, 3, 13},    // columns 0..2 dropped
        {0, 0, 0, 16},    {307, 307, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x = " << c.x);
        Rig rig;
        Game& g = *rig.game;
        const Vga& vga = rig.machine->vga;
        for (int k = 0; k < 4; ++k)  // colour 5 everywhere, also in the status panel
            for (uint16_t i = 0; i < 8000; ++i)
                rig.machine->vga.pokePlane(k, i, (0x5 >> k) & 1 ? 0xFF : 0x00);
        const SpriteBank bank = test::makeBank({kStripe});
        drawSprite(g, bank, 0, static_cast<int16_t>(c.x), 40);
        for (int sx = 0; sx < 320; ++sx) {
            // The sprite column expected at sx; outside the visible range the background colour 5
            // must remain.
            const int col = sx - c.firstScreenColumn + c.firstSpriteColumn;
            const bool inside =
                col >= c.firstSpriteColumn && col < c.firstSpriteColumn + c.visibleColumns;
            // Row 0 is opaque throughout, colour 0 included.
            ASSERT_EQ(vga.pixel(0, sx, 40), inside ? test::hexDigit(kStripe[0][col]) : 5) << sx;
            // Row 1: transparent pixels keep the background.
            const int want = inside && kStripe[1][col] != '.' ? test::hexDigit(kStripe[1][col]) : 5;
            ASSERT_EQ(vga.pixel(0, sx, 41), want) << sx;
            ASSERT_EQ(vga.pixel(0, sx, 39), 5);
            ASSERT_EQ(vga.pixel(0, sx, 42), 5);
        }
        expectRestingState(vga);
    }
}

TEST(Blitter, VerticalClipSkipsTheSameRowsInTheMaskAndEveryPlane) {
    // Row r is colour r + 1 on its left half and opaque black on its right half.
    std::vector<std::string> rows;
    for (int r = 0; r < 10; ++r) rows.push_back(std::string(4, "123456789a"[r]) + "0000");
    const SpriteBank bank = test::makeBank({rows});
    for (int y : {-5, 145}) {
        Rig rig;
        Vga& vga = rig.machine->vga;
        for (int k = 0; k < 4; ++k)
            for (uint16_t i = 0; i < 8000; ++i) vga.pokePlane(k, i, 0xFF);  // colour 15
        drawSprite(*rig.game, bank, 0, 20, static_cast<int16_t>(y));
        for (int line = 0; line < 200; ++line) {
            const int r = line - y;
            const bool drawn = r >= 0 && r < 10 && line < 150;
            ASSERT_EQ(vga.pixel(0, 20, line), drawn ? r + 1 : 15) << "y " << y << " line " << line;
            ASSERT_EQ(vga.pixel(0, 27, line), drawn ? 0 : 15) << "y " << y << " line " << line;
        }
    }
}

TEST(Blitter, ColourBitsUnderATransparentPixelAreOredIntoTheBackground) {
    // One row of 8 pixels: only pixel 0 is opaque (colour 4); pixel 1 is transparent
    // but carries colour bit 0, which a sound bank never does.
    const std::vector<uint8_t> record = {1, 1, 0x80, 0x40, 0x00, 0x80, 0x00};
    const SpriteBank bank = test::bankFromRecords({record});
    Rig rig;
    Vga& vga = rig.machine->vga;
    vga.pokePlane(1, 0, 0xFF);  // background colour 2
    drawSprite(*rig.game, bank, 0, 0, 0);
    // The mask clears the background under the opaque pixel first, so the result is 4 and not 4 |
    // 2 = 6.
    EXPECT_EQ(vga.pixel(0, 0, 0), 4);
    EXPECT_EQ(vga.pixel(0, 1, 0), 3);  // 2 | 1: the data, not the mask, decides
    EXPECT_EQ(vga.pixel(0, 2, 0), 2);
    test::expectRestingState(vga);
}

TEST(Blitter, SilhouettesPaintTheMaskInTheShadowColourOnly) {
    const SpriteBank bank = test::makeBank({{"0f0f....", ".aa.7..."}});
    // Over background 9, shadow 0 only clears planes, while 7 and 14 must set some and clear
    // others.
    for (int shadow : {0, 7, 14}) {
        Rig rig;
        Game& g = *rig.game;
        Vga& vga = rig.machine->vga;
        for (int k = 0; k < 4; ++k)
            for (uint16_t i = 0; i < 8000; ++i) vga.pokePlane(k, i, (0x9 >> k) & 1 ? 0xFF : 0x00);
        g.display.shadowColour =
            static_cast<uint16_t>(0x0100 | shadow);  // only the low nibble counts
        drawSilhouette(g, bank, 0, 100, 50);
        const std::string pattern[] = {"xxxx....", ".xx.x..."};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(vga.pixel(0, 100 + c, 50 + r), pattern[r][c] == 'x' ? shadow : 9)
                    << "shadow " << shadow << " at " << c << "," << r;
        expectRestingState(vga);
    }
}

TEST(Blitter, CallsThatShowNothingTouchNoPort) {
    struct Case {
        int x, y, w, h;
    };
    // Each record lies wholly outside the play area. The extremes guard against 16-bit wrap: 32767
    // + 16 would turn negative. On the left the cases start one pixel beyond -8 * w, because at
    // exactly -8 * w the registers are worked, as the next test shows.
    const Case cases[] = {
        {320, 50, 2, 10},  {400, 50, 1, 10},      {-17, 50, 2, 10},      {-9, 50, 1, 10},
        {-49, 50, 6, 10},  {-32768, 50, 6, 10},   {100, 150, 2, 10},     {100, 32767, 2, 10},
        {100, -10, 2, 10}, {100, -32768, 2, 255}, {32767, -32768, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.x << ", " << c.y << ") w " << c.w << " h " << c.h);
        Rig rig;
        const auto bytes = randomRecord(c.h, c.w, 5);
        const uint64_t before = rig.machine->portAccesses();
        drawSprite(*rig.game, recordOf(bytes), static_cast<int16_t>(c.x),
                   static_cast<int16_t>(c.y));
        drawSilhouette(*rig.game, recordOf(bytes), static_cast<int16_t>(c.x),
                       static_cast<int16_t>(c.y));
        EXPECT_EQ(rig.machine->portAccesses(), before);
    }
    // Nor do records the routines refuse, nor indices outside the bank.
    Rig rig;
    const auto wide = randomRecord(4, 7, 9);
    const SpriteBank bank = test::makeBank({kStripe});
    // A single count spans all five calls below. The bank holds one sprite, so indices 1 and -1
    // miss it on either side.
    const uint64_t before = rig.machine->portAccesses();
    drawSprite(*rig.game, recordOf(wide), 10, 10);
    drawSprite(*rig.game, SpriteRecord{}, 10, 10);
    drawSilhouette(*rig.game, SpriteRecord{}, 10, 10);
    drawSprite(*rig.game, bank, 1, 10, 10);
    drawSilhouette(*rig.game, bank, -1, 10, 10);
    EXPECT_EQ(rig.machine->portAccesses(), before);
}

// A width of 1 at x = -8 covers columns -8 to -1, so nothing is visible. The port count must still
// rise, the registers must return to rest and the picture must stay as it was.
TEST(Blitter, AtMinusEightTimesTheWidthTheRegistersAreWorkedButNoPixelChanges) {
    Rig rig;
    Vga& vga = rig.machine->vga;
    const Planes background = randomPlanes(3);
    load(vga, background);
    for (int w : {1, 3, 6}) {
        const auto bytes = randomRecord(6, w, 11);
        const uint64_t before = rig.machine->portAccesses();
        drawSprite(*rig.game, recordOf(bytes), static_cast<int16_t>(-8 * w), 20);
        EXPECT_GT(rig.machine->portAccesses(), before);
        expectRestingState(vga);
        // With the background passed as expected too, any changed byte is a failure.
        EXPECT_TRUE(sameAndReset(vga, background, background)) << "w " << w;
    }
}

TEST(Blitter, GoldenPictureOfSpritesAtTheClipEdges) {
    Rig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    // A checked background so that transparency shows.
    for (int y = 0; y < 200; ++y)
        for (int bx = 0; bx < 40; ++bx) {
            const int colour = y >= 150 ? 8 : (((y / 8) + bx) & 1 ? 1 : 3);
            for (int k = 0; k < 4; ++k)
                vga.pokePlane(k, static_cast<uint16_t>(40 * y + bx),
                              (colour >> k) & 1 ? 0xFF : 0x00);
        }
    const SpriteBank bank = test::makeBank({
        {"....eeee....", "..eeffffee..", ".effaaaaffe.", "efa.0000.afe", "efa.0cc0.afe",
         "efa.0000.afe", ".effaaaaffe.", "..eeffffee..", "....eeee...."},
        {"0123456789abcdef", "f.e.d.c.b.a.9.8.", "0123456789abcdef"},
    });
    const int16_t places[][2] = {{-3, -4},   {315, -2}, {-8, 60},   {313, 70},
                                 {150, 145}, {-5, 146}, {317, 141}, {100, 60}};
    // The silhouette goes first, three pixels right and down, so that the sprite covers its own
    // shadow where they overlap.
    for (auto [x, y] : places) {
        drawSilhouette(g, bank, 0, static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3));
        drawSprite(g, bank, 0, x, y);
    }
    drawSprite(g, bank, 1, 152, 100);
    drawSprite(g, bank, 1, -7, 110);
    drawSprite(g, bank, 1, 311, 120);
    const uint8_t glyph[8] = {0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00};
    // A glyph is eight bytes, one per row, indexed by character code. Only 'A' is filled in here,
    // which is why the texts below use no other letter.
    std::copy(std::begin(glyph), std::end(glyph), g.font.glyphs.begin() + 'A' * 8);
    drawShadowText(g, "AAA", 140, 20, 0, 15);
    drawText(g, "AA", 316, 30, 14);
    drawText(g, "AA", -3, 146, 12);
    // The stored picture depends on every position, colour and drawing order above; changing one
    // of them calls for a new golden picture.
    EXPECT_TRUE(test::matchesGolden(vga, 0, "blitter_clip_edges"));
}

}  // namespace
}  // namespace zk
