// The 256-colour title picture: the packed pixel stream, the DAC file and the reveal.

#include "game/images/intro.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/images/ilbm.h"
#include "test_support.h"

namespace zk {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Rig;

constexpr size_t kPixels = 64000;

// Runs of colour 9 that bring a stream of `produced` pixels to exactly 64000.
void completeWithNines(Bytes& stream, size_t produced) {
    // Each pass adds one run of three bytes: 255, a count and the colour. A count is one byte, so
    // no run exceeds 255 pixels. From 0 produced, that gives 250 runs of 255 (63750 pixels) and a
    // last run of 250. Nothing is added once produced reaches 64000.
    while (produced < kPixels) {
        size_t n = std::min<size_t>(255, kPixels - produced);
        stream.insert(stream.end(), {255, static_cast<uint8_t>(n), 9});
        produced += n;
    }
}

// The pixel list also tells the test how much of the picture the start accounts for, so it must
// match the start exactly: its size sets both the filler and the place where the first 9 is
// expected.
struct PakCase {
    const char* what;
    Bytes start;
    Bytes pixels;  // what the start produces
};

TEST(Intro, PackedStreamCodesSinglePixelsAndRuns) {
    // A byte of 255 opens a run and is followed by count and colour; other bytes stand for
    // themselves. Colour 255 therefore has to be written as {255, 1, 255}, and 254 is the highest
    // colour that can stand alone.
    const PakCase cases[] = {
        {"empty run", {255, 0, 7}, {}},
        {"run of three", {255, 3, 7}, {7, 7, 7}},
        {"single byte", {7}, {7}},
        {"highest single colour", {254, 0}, {254, 0}},
        {"colour 255 as a run of one", {1, 255, 1, 255, 2}, {1, 255, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(false, false);
        Bytes stream = c.start;
        completeWithNines(stream, c.pixels.size());
        rig.machine->dos.provideFile("intro.pak", stream);
        unpackIntro(*rig.game);
        const auto& image = rig.game->images.imageBuffer;
        EXPECT_EQ(Bytes(image.begin(), image.begin() + static_cast<long>(c.pixels.size())),
                  c.pixels);
        // The filler must begin right behind the start, which shows that the start was read to its
        // exact length. After {255, 3, 7} the first 9 is at index 3, and after the empty run at
        // index 0.
        EXPECT_EQ(image[c.pixels.size()], 9);
        EXPECT_EQ(image[kPixels - 1], 9);
    }
}

TEST(Intro, RunPassingTheLastPixelFillsToTheEndAndStops) {
    Rig rig(false, false);
    Bytes stream;
    // Passing 2 as already produced leaves the stream two pixels short, so only 63998 and 63999
    // can take colour 5 from the run of 200.
    completeWithNines(stream, 2);  // 63998 pixels of 9
    // The run of 200 reaches past pixel 64000; the bytes after it are never looked at,
    // not even the unfinished run.
    stream.insert(stream.end(), {255, 200, 5, 3, 255});
    rig.machine->dos.provideFile("intro.pak", stream);
    unpackIntro(*rig.game);
    const auto& image = rig.game->images.imageBuffer;
    EXPECT_EQ(image[63997], 9);
    EXPECT_EQ(image[63998], 5);
    EXPECT_EQ(image[63999], 5);
    EXPECT_TRUE(rig.printed.empty());
}

TEST(Intro, DacColoursAreConvertedInPlaceAndLoaded) {
    Rig rig(false, false);
    Bytes file = {'F', 'O', 'R', 'M', 0,   0,   3, 8, 'I', 'L',
                  'B', 'M', 'C', 'M', 'A', 'P', 0, 0, 3,   0};
    // The three channels follow different patterns, so swapped or shifted channels would show.
    // Colour 1 is stored as 1, 254, 7 and becomes 0, 63, 1.
    for (int c = 0; c < 256; ++c)
        file.insert(file.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                 static_cast<uint8_t>(c * 7)});
    // 252 is the smallest byte that still gives the full six-bit level, 63.
    file[20 + 255 * 3] = 252;
    // These land at 20 + 768 = 788. A conversion running on past the colours would turn the 1
    // there into 0.
    file.insert(file.end(), {1, 2, 3});
    rig.machine->dos.provideFile("intro.dac", file);
    loadIntroPalette(*rig.game);
    const Vga& vga = rig.machine->vga;
    const auto& buffer = rig.game->images.fileBuffer;
    for (int c = 0; c < 256; ++c) {
        const size_t at = 20 + static_cast<size_t>(c) * 3;  // tag at 12, length, colours
        const Rgb6 got = vga.dac(c);
        EXPECT_EQ(got.r, file[at] >> 2) << c;
        EXPECT_EQ(got.g, file[at + 1] >> 2) << c;
        EXPECT_EQ(got.b, file[at + 2] >> 2) << c;
        EXPECT_EQ(buffer[at], file[at] >> 2) << c;  // the title fade reads them again
    }
    EXPECT_EQ(vga.dac(255).r, 63);
    // The search returns the offset behind the tag, 12 + 4, and still finds it after the
    // conversion in place.
    EXPECT_EQ(findTag(*rig.game, "CMAP"), 16);
    EXPECT_EQ(buffer[19], 0);   // the length bytes are left alone
    EXPECT_EQ(buffer[788], 1);  // and so is what follows the colours
}

// The name also selects the loader to run, and the fault is a piece of text the printed message
// must contain.
struct BadIntroFile {
    const char* what;
    const char* name;
    std::optional<Bytes> bytes;  // none: the file is missing
    const char* fault;
};

TEST(Intro, UnusableFilesAreRefusedWithTheirNameAndCodeOne) {
    // The length field says 0x300, or 768, but only 767 colour bytes follow.
    Bytes shortDac = {'C', 'M', 'A', 'P', 0, 0, 3, 0};
    shortDac.resize(shortDac.size() + 767, 0x80);
    Bytes cutRun;
    // 63990 pixels are complete; the unfinished run adds none to the count in the message.
    completeWithNines(cutRun, 10);
    cutRun.insert(cutRun.end(), {255, 10});  // the last run's colour is missing

    const BadIntroFile cases[] = {
        {"missing picture", "intro.pak", std::nullopt, "not found"},
        {"stream ends early", "intro.pak", Bytes{7}, "ends after 1 of 64000"},
        {"stream ends inside a run", "intro.pak", cutRun, "ends after 63990"},
        {"picture longer than the buffer", "intro.pak", Bytes(32001, 7), "32001"},
        {"missing colours", "intro.dac", std::nullopt, "not found"},
        {"colours without CMAP", "intro.dac", Bytes(800, 'C'), "no CMAP"},
        {"colour map one byte short", "intro.dac", shortDac, "fewer than 768"},
        {"colours longer than the buffer", "intro.dac", Bytes(40000, 0), "40000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(false, false);
        // Starting in a graphics mode gives the check for text mode at the end its meaning.
        rig.machine->biosSetMode(0x13);
        if (c.bytes) rig.machine->dos.provideFile(c.name, *c.bytes);
        const bool picture = std::string(c.name) == "intro.pak";
        EXPECT_EQ(test::exitCodeOf([&] {
                      if (picture)
                          unpackIntro(*rig.game);
                      else
                          loadIntroPalette(*rig.game);
                  }),
                  1);
        ASSERT_EQ(rig.printed.size(), 1u);
        EXPECT_NE(rig.printed[0].find(c.name), std::string::npos) << rig.printed[0];
        EXPECT_NE(rig.printed[0].find(c.fault), std::string::npos) << rig.printed[0];
        EXPECT_EQ(rig.machine->vga.mode(), VideoMode::Text);
    }
}

// --- reveal -------------------------------------------------------------------------------

constexpr int kBlack = -1;
// Both markers are negative, so they cannot be mistaken for picture rows 0 to 199.
constexpr int kUntouched = -2;

// The sum wraps at 256. Any two of the 200 rows differ in every column, so a misplaced row cannot
// pass, though single pixels may happen to equal black or the 0xEE filler.
uint8_t pictureByte(int row, int x) {
    return static_cast<uint8_t>(row * 5 + x * 3 + 1);
}

struct RevealRig {
    RevealRig() : rig(false, false) {
        rig.machine->biosSetMode(0x13);
        auto& image = rig.game->images.imageBuffer;
        for (int r = 0; r < 200; ++r)
            for (int x = 0; x < 320; ++x)
                image[static_cast<size_t>(r * 320 + x)] = pictureByte(r, x);
        // The filler marks screen rows that a step must leave alone.
        for (uint32_t o = 0; o < kPixels; ++o)
            rig.machine->vga.write(static_cast<uint16_t>(o), 0xEE);
    }
    // Each screen row is picture row n (n >= 0), black, or as it was before.
    void expectScreen(const std::vector<int>& rows) const {
        const Vga& vga = rig.machine->vga;
        for (int r = 0; r < 200; ++r) {
            const int want = rows[static_cast<size_t>(r)];
            for (int x = 0; x < 320; ++x) {
                const uint8_t expected = want == kUntouched ? 0xEE
                                         : want == kBlack   ? 0
                                                            : pictureByte(want, x);
                // The assertion leaves this helper at the first wrong pixel, which avoids up to
                // 64000 failure reports.
                ASSERT_EQ(vga.linearByte(static_cast<uint16_t>(r * 320 + x)), expected)
                    << "screen row " << r << " x " << x;
            }
        }
    }
    Rig rig;
};

TEST(Intro, RevealStepsDrawABandEndingAtRow201MinusI) {
    struct Step {
        int i;
        std::vector<std::pair<int, int>> rows;  // screen row, picture row or kBlack
    };
    // Picture rows are taken i apart and placed on adjacent screen rows. For i = 60, rows 0, 60
    // and 120 belong to screen rows 139, 140 and 141, the last being 201 - 60; the top one is
    // expected black.
    const Step steps[] = {
        {200, {{1, kBlack}}},  // the first step: picture row 0 to screen row 1, blanked again
        {100, {{100, kBlack}, {101, 100}}},
        {60, {{139, kBlack}, {140, 60}, {141, 120}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.i);
        // A fresh screen for each step keeps one band from hiding what another drew.
        RevealRig reveal;
        revealStep(*reveal.rig.game, step.i);
        std::vector<int> rows(200, kUntouched);
        for (auto [screen, picture] : step.rows) rows[static_cast<size_t>(screen)] = picture;
        reveal.expectScreen(rows);
    }
}

TEST(Intro, RevealEndsWithRowZeroBlackAndTheRestOfThePictureInPlace) {
    RevealRig reveal;
    revealPicture(*reveal.rig.game);
    // Every row is given a value below, because a zero left here would mean picture row 0. No row
    // may keep the filler once the reveal is over.
    std::vector<int> rows(200);
    rows[0] = kBlack;
    for (int r = 1; r < 200; ++r) rows[static_cast<size_t>(r)] = r;
    reveal.expectScreen(rows);
}

}  // namespace
}  // namespace zk
