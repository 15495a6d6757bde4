// The window's picture on the CPU (where it goes, how it is scaled) and its screenshots.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/picture/page_watch.h"
#include "kit/picture/png_io.h"
#include "kit/picture/scaler.h"
#include "kit/picture/screenshot.h"
#include "machine/machine.h"
#include "test_support.h"

namespace zk {
namespace {

TEST(PictureRect, PlacesThePictureForEachScalingAndAspect) {
    struct Case {
        int w, h;
        Scaling scaling;
        Aspect aspect;
        PictureRect want;
    };
    const Case cases[] = {
        {640, 480, Scaling::Sharp, Aspect::Monitor, {0, 0, 640, 480}},
        {960, 720, Scaling::Sharp, Aspect::Monitor, {0, 0, 960, 720}},
        {1000, 800, Scaling::Sharp, Aspect::Monitor, {20, 40, 960, 720}},  // whole multiple fits
        {300, 200, Scaling::Sharp, Aspect::Monitor, {17, 0, 266, 200}},    // smaller: fit 4:3
        {320, 100, Scaling::Sharp, Aspect::Monitor, {93, 0, 133, 100}},
        {640, 400, Scaling::Sharp, Aspect::Square, {0, 0, 640, 400}},
        {640, 480, Scaling::Whole, Aspect::Monitor, {0, 40, 640, 400}},     // 2 x 2 pixels
        {960, 720, Scaling::Whole, Aspect::Monitor, {160, 160, 640, 400}},  // 3 x 4 is too tall
        {1600, 1200, Scaling::Whole, Aspect::Monitor, {0, 0, 1600, 1200}},  // 5 x 6
        {1000, 700, Scaling::Whole, Aspect::Square, {20, 50, 960, 600}},
        {777, 333, Scaling::Stretch, Aspect::Monitor, {0, 0, 777, 333}},
    };
    for (const Case& c : cases) {
        const PictureRect r = pictureRect(c.w, c.h, c.scaling, c.aspect);
        EXPECT_EQ(r, c.want) << c.w << "x" << c.h << " gives " << r.x << "," << r.y << " " << r.w
                             << "x" << r.h;
    }
}

std::vector<uint32_t> blackPicture() {
    return std::vector<uint32_t>(kPictureWidth * kPictureHeight, 0);
}

// The window a scale asks for is one the picture fills, whatever the scaling: whole
// scaling at the default scale no longer leaves a band of black round the picture.
TEST(PictureRect, TheWindowForAScaleIsFilledByThePicture) {
    for (Scaling scaling : {Scaling::Sharp, Scaling::Whole, Scaling::Stretch})
        for (Aspect aspect : {Aspect::Monitor, Aspect::Square})
            for (int scale = 1; scale <= 6; ++scale) {
                SCOPED_TRACE(::testing::Message() << static_cast<int>(scaling) << " "
                                                  << static_cast<int>(aspect) << " " << scale);
                const PictureRect window = windowSize(scale, scaling, aspect);
                EXPECT_EQ(window.w, 320 * scale);
                EXPECT_EQ(pictureRect(window.w, window.h, scaling, aspect),
                          (PictureRect{0, 0, window.w, window.h}));
            }
    EXPECT_EQ(windowSize(3, Scaling::Whole, Aspect::Monitor), (PictureRect{0, 0, 960, 800}));
    EXPECT_EQ(windowSize(3, Scaling::Sharp, Aspect::Monitor), (PictureRect{0, 0, 960, 720}));
}

TEST(Scaler, WholeMultiplesAreExactBlocks) {
    auto picture = blackPicture();
    picture[5 * kPictureWidth + 7] = 0x123456;
    picture[199 * kPictureWidth + 319] = 0xFFFFFF;
    std::vector<uint32_t> out(640 * 400, 0xDEAD);
    Scaler scaler;
    scaler.scale(picture.data(), {0, 0, 640, 400}, out.data(), 640);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(out[static_cast<size_t>(y * 640 + x)],
                      picture[static_cast<size_t>((y / 2) * kPictureWidth + x / 2)])
                << x << "," << y;
}

TEST(Scaler, SharpScalingBlendsOnlyWhereTwoPixelsMeet) {
    // Lines alternate white and black: at 3.6 output rows a line, every output row is
    // either a pure source line or one mix of two neighbours, and the white lines keep
    // their share of the light.
    std::vector<uint32_t> picture(kPictureWidth * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture[static_cast<size_t>(y * kPictureWidth + x)] = y % 2 ? 0 : 0xFFFFFF;
    const int w = 960, h = 720, pitch = 1000;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * h, 0xABCDEF);
    Scaler scaler;
    scaler.scale(picture.data(), {0, 0, w, h}, out.data(), pitch);
    int64_t light = 0;
    int pureRows = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t first = out[static_cast<size_t>(y * pitch)];
        for (int x = 0; x < w; ++x) ASSERT_EQ(out[static_cast<size_t>(y * pitch + x)], first);
        EXPECT_EQ(out[static_cast<size_t>(y * pitch + w)], 0xABCDEFu);  // nothing past the width
        const uint32_t grey = first & 0xFF;
        EXPECT_EQ(first, grey * 0x010101u);  // a grey: the three channels blend alike
        light += grey;
        pureRows += grey == 0 || grey == 0xFF;
    }
    EXPECT_GE(pureRows, 2 * kPictureHeight);  // most rows are crisp
    // 100 white lines of 3.6 rows each: 360 rows' worth of white, give or take rounding.
    EXPECT_NEAR(static_cast<double>(light) / 255.0, 360.0, 2.0);

    // One colour stays that colour exactly, whatever the blend.
    std::vector<uint32_t> flat(kPictureWidth * kPictureHeight, 0x80FF01);
    scaler.scale(flat.data(), {0, 0, 777, 555}, out.data(), pitch);
    for (int y = 0; y < 555; ++y)
        for (int x = 0; x < 777; ++x) ASSERT_EQ(out[static_cast<size_t>(y * pitch + x)], 0x80FF01u);
}

// The window makes and scales a new picture only when the page watch says so: every
// change that shows must be seen, with the lines it is on, and nothing else.
TEST(PageWatch, SeesWhatTheDisplayShowsAndNothingElse) {
    Machine machine{MachineConfig{false, ".", 0}};
    Vga& vga = machine.vga;
    vga.biosSetMode(0x0D);
    PageWatch watch;
    EXPECT_EQ(watch.changed(vga), kAllLines);  // the first look
    EXPECT_TRUE(watch.changed(vga).empty());

    struct Case {
        const char* what;
        void (*change)(Vga&);
        LineSpan want;
    };
    const Case cases[] = {
        {"a byte of plane 2 on line 57",
         [](Vga& v) { v.pokePlane(2, 57 * 40 + 39, 0x80); },
         {57, 58}},
        {"bytes on lines 3 and 120",
         [](Vga& v) {
             v.pokePlane(0, 3 * 40, 1);
             v.pokePlane(3, 120 * 40 + 5, 1);
         },
         {3, 121}},
        {"the last line", [](Vga& v) { v.pokePlane(1, 199 * 40 + 20, 9); }, {199, 200}},
        {"a byte off the displayed page", [](Vga& v) { v.pokePlane(0, 8000, 0xFF); }, {}},
        {"the same byte again", [](Vga& v) { v.pokePlane(1, 199 * 40 + 20, 9); }, {}},
        {"a colour register", [](Vga& v) { v.biosSetPaletteRegister(4, 0x3F); }, kAllLines},
        {"a DAC colour shown",
         [](Vga& v) {
             v.dacWriteIndex(v.attribute(1));
             for (int i = 0; i < 3; ++i) v.dacWriteData(0x2A);
         },
         kAllLines},
        {"the start address",
         [](Vga& v) {
             v.crtcWrite(0x0C, 0x20);
             v.latchStartAddress();
         },
         kAllLines},
        {"the start written but not yet latched", [](Vga& v) { v.crtcWrite(0x0C, 0x00); }, {}},
        {"a byte on the new page's line 0", [](Vga& v) { v.pokePlane(0, 0x2000, 0x11); }, {0, 1}},
        {"the 256-colour mode", [](Vga& v) { v.biosSetMode(0x13); }, kAllLines},
    };
    for (const Case& c : cases) {
        c.change(vga);
        const LineSpan got = watch.changed(vga);
        EXPECT_EQ(got, c.want) << c.what << ": " << got.begin << ".." << got.end;
        EXPECT_TRUE(watch.changed(vga).empty()) << c.what;
    }
}

TEST(Screenshot, WritesNativeAndShownPicturesWithoutOverwriting) {
    auto dir = test::freshDirectory();
    RgbImage native{kPictureWidth, kPictureHeight, blackPicture()};
    native.pixels[0] = 0xFF0000;
    RgbImage shown{640, 480, std::vector<uint32_t>(640 * 480, 0x00FF00)};
    std::string error;
    auto first = writeScreenshots(dir.string(), "shot", native, shown, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(*first, (std::vector<std::string>{(dir / "shot.png").string(),
                                                (dir / "shot-640x480.png").string()}));
    auto readBack = readPngRgb((*first)[0]);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->width, 320);
    EXPECT_EQ(readBack->pixels, native.pixels);
    auto shownBack = readPngRgb((*first)[1]);
    ASSERT_TRUE(shownBack);
    EXPECT_EQ(shownBack->width, 640);
    EXPECT_EQ(shownBack->pixels, shown.pixels);

    // The same second: numbered, the first pair untouched.
    auto second = writeScreenshots(dir.string(), "shot", shown, shown, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ((*second)[0], (dir / "shot-2.png").string());
    EXPECT_EQ(readPngRgb((*first)[0])->width, 320);

    // A directory that is not there: named in the message, nothing left behind.
    EXPECT_FALSE(writeScreenshots((dir / "missing").string(), "shot", native, shown, &error));
    EXPECT_NE(error.find((dir / "missing").string()), std::string::npos) << error;
}

TEST(Screenshot, PicturesDirectoryFromUserDirsOrOneOfTheGamesOwn) {
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"# c\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\r\n",
         "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},    // home itself: none
        {"XDG_PICTURES_DIR=$HOME/Bilder\n", std::nullopt},  // not quoted
        {"XDG_PICTURES_DIR=\"relative\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picturesFromUserDirs(c.text, "/home/p"), c.want) << c.text;

    auto dir = test::freshDirectory();
    std::filesystem::create_directories(dir / "config");
    std::filesystem::create_directories(dir / "Shots");
    std::ofstream(dir / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    const std::string home = dir.string(), config = (dir / "config").string();
    auto env = [&](const char* name) -> const char* {
        if (std::string(name) == "HOME") return home.c_str();
        if (std::string(name) == "XDG_CONFIG_HOME") return config.c_str();
        return nullptr;
    };
    EXPECT_EQ(picturesDirectory(env, "/fallback"), (dir / "Shots").string());
    // Named but not there, as where none is named: a folder of the game's own under the
    // home's pictures, made then; never the fallback (the window gives none, so a shot
    // never lands among the game's data).
    std::filesystem::remove(dir / "Shots");
    EXPECT_EQ(picturesDirectory(env, "/fallback"), (dir / "Pictures/zandork").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Pictures/zandork"));
    auto homeless = [](const char*) -> const char* { return nullptr; };
    EXPECT_EQ(picturesDirectory(homeless, "/fallback"), "/fallback");
    // A home where no folder can be made: the fallback.
    std::ofstream(dir / "file-home") << "x";
    const std::string fileHome = (dir / "file-home").string();
    auto badHome = [&](const char* name) -> const char* {
        return std::string(name) == "HOME" ? fileHome.c_str() : nullptr;
    };
    EXPECT_EQ(picturesDirectory(badHome, ""), "");
    std::string error;
    const RgbImage picture{kPictureWidth, kPictureHeight, blackPicture()};
    EXPECT_FALSE(writeScreenshots("", "shot", picture, picture, &error));
    EXPECT_NE(error.find("no pictures folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace zk
