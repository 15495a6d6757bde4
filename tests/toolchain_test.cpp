// The data toolchain, run as the build runs it: the zandork-data binary on small
// sources. Every format goes there and back; broken sources are refused with a message
// that says where and what.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_nodes.h"
#include "game/display/sprite_bank.h"
#include "kit/picture/png_io.h"
#include "test_support.h"

namespace zk::test {
namespace {

namespace fs = std::filesystem;

// Built from the source directory given at compile time, so the tests find their fixtures from
// whatever directory they are started in.
const fs::path kFixtures = fs::path(ZANDORK_SOURCE_DIR) / "tests" / "fixtures";

// Makes one shell word of any string. Inside single quotes the shell changes nothing, and a quote
// in the string closes them, adds an escaped quote and opens them again: it's becomes 'it'\\''s'.
// Arguments with a semicolon or control bytes depend on this.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The code stays -1 when the shell did not end normally, a value no exit status can have.
struct ToolRun {
    int code = -1;
    std::string errors;
};

// Runs zandork-data in dir with the given arguments (paths relative to dir). A run that
// hangs is stopped after a while and fails its test with the code of the stop.
ToolRun runTool(const fs::path& dir, const std::vector<std::string>& args) {
    // The tool starts in dir, so its messages name files just as the arguments do and the expected
    // texts need no directory. After 60 seconds timeout asks it to stop, and 5 seconds later kills
    // it.
    std::string command =
        "cd " + quoted(dir.string()) + " && timeout -k 5 60 " + quoted(ZANDORK_DATA_TOOL);
    for (const std::string& a : args) command += " " + quoted(a);
    // The redirection happens after the cd, so stderr.txt lands in dir. Each run overwrites it, so
    // errors holds the messages of one run only.
    command += " >/dev/null 2>stderr.txt";
    const int status = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status, not an exit code, so it has to be unpacked before it can
    // be compared with 0 or 1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    run.errors = s.str();
    return run;
}

// A failure is recorded with the tool's own message but does not end the calling test. args must
// begin with the command's name, which labels the failure.
void expectSucceeds(const fs::path& dir, const std::vector<std::string>& args) {
    const ToolRun run = runTool(dir, args);
    EXPECT_EQ(run.code, 0) << args[0] << ": " << run.errors;
}

// Goes through the raw bytes, so two texts compare equal only if their line ends and final newline
// agree as well.
std::string readText(const fs::path& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// An indexed 320 x 200 picture whose pixels come from colourAt(x, y).
IndexedImage picture(size_t colours, const std::function<uint8_t(int, int)>& colourAt,
                     int width = 320, int height = 200) {
    IndexedImage image;
    image.width = width;
    image.height = height;
    // Entry 0 is 0x010203 and entry 1 is 0x0C0906. The factor is odd, so no two entries are alike
    // within 24 bits, and a palette that came back shuffled or shifted would be noticed.
    for (size_t i = 0; i < colours; ++i)
        image.palette.push_back(static_cast<uint32_t>((i * 0x0B0703 + 0x010203) & 0xFFFFFF));
    // Pixels are appended row by row, which is the order firstDifference assumes when it turns an
    // index into a position.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(colourAt(x, y));
    return image;
}

// Pixels that defeat every packer: a fixed-seed noise.
uint8_t noise(int x, int y, int colours) {
    // Hashes the position, so every run gets the same picture. The arithmetic is unsigned and may
    // wrap. Results lie in 0 to colours - 1, and colours must not be 0.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h = h * 2654435761u;
    return static_cast<uint8_t>((h >> 13) % static_cast<uint32_t>(colours));
}

// Where two pictures' pixels first differ, for a failure message.
std::string firstDifference(const IndexedImage& a, const IndexedImage& b) {
    // Pictures of different size are not compared further, as the loop indexes both with one
    // counter. The position in the message is right for pictures 320 pixels wide.
    if (a.pixels.size() != b.pixels.size()) return "sizes differ";
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i])
            return "pixel (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) +
                   "): " + std::to_string(a.pixels[i]) + " against " + std::to_string(b.pixels[i]);
    return "none";
}

// A file that cannot be read fails the test with the reader's message and yields an empty picture,
// so the caller can go on without touching a missing value.
IndexedImage readIndexedOrFail(const fs::path& path) {
    std::string error;
    auto image = readPngIndexed(path.string(), &error);
    EXPECT_TRUE(image.has_value()) << error;
    return image.value_or(IndexedImage{});
}

TEST(Toolchain, SpriteBankGoesThereAndBackByteForByte) {
    const fs::path dir = freshDirectory();
    fs::copy_file(kFixtures / "sprites" / "small.sprites.txt", dir / "small.txt");
    expectSucceeds(dir, {"sprite-compile", "small.txt", "small.spr"});
    expectSucceeds(dir, {"sprite-decompile", "small.spr", "back.txt"});
    expectSucceeds(dir, {"sprite-compile", "back.txt", "again.spr"});
    const std::vector<uint8_t> bytes = readFile(dir / "small.spr");
    EXPECT_EQ(bytes, readFile(dir / "again.spr"));

    SpriteBank bank;
    ASSERT_EQ(parseSpriteBank(bytes, bank), "");
    ASSERT_EQ(bank.spriteCount, 5);
    // Records in index order; sprite 2 is sprite 1 again, so it is stored once.
    EXPECT_EQ(bank.offsets[0], 0);
    // A record is 2 bytes of size followed by the mask and four planes, each rows x bytes per row.
    // Sprite 0 has 12 rows of 2 bytes, so it takes 2 + 5 * 24 = 122 bytes. Sprite 1 takes 2 + 5 *
    // 4 = 22, which puts sprite 3 at 144.
    EXPECT_EQ(bank.offsets[1], 2 + 5 * 12 * 2);
    EXPECT_EQ(bank.offsets[2], bank.offsets[1]);
    EXPECT_EQ(bank.offsets[3], bank.offsets[1] + 2 + 5 * 4 * 1);
    EXPECT_EQ(bank.dataSize, bank.offsets[4] + 2 + 5 * 3 * 2);
    // Sprite 4's first row holds the colours 0 to 15 from the left; its last row is
    // transparent.
    const SpriteRecord r = bank.record(4);
    ASSERT_EQ(r.height, 3);
    ASSERT_EQ(r.width, 2);
    // Puts each pixel's colour together from one bit per plane. Column 10 is bit 0x20 of byte 1,
    // and it is set in planes 1 and 3, which gives 2 + 8 = 10. A set mask bit means the pixel is
    // opaque, so even colour 0 needs one.
    for (int c = 0; c < 16; ++c) {
        const auto bit = static_cast<uint8_t>(0x80 >> (c % 8));
        EXPECT_TRUE(r.mask[c / 8] & bit) << c;
        int colour = 0;
        for (int k = 0; k < 4; ++k)
            if (r.plane(k)[c / 8] & bit) colour |= 1 << k;
        EXPECT_EQ(colour, c);
        // Rows are 2 bytes wide, so the third row's mask starts at byte 4.
        EXPECT_FALSE(r.mask[4 + c / 8] & bit);
    }
    // The 56-pixel-wide sprite keeps its last column.
    const SpriteRecord wide = bank.record(3);
    EXPECT_EQ(wide.width, 7);
    // Byte 7 + 6 is the last of the second row, and its lowest bit is column 55, the rightmost of
    // the sprite. Width is counted in bytes, so 7 stands for 56 pixels.
    EXPECT_EQ(wide.mask[7 + 6], 0x01);
}

TEST(Toolchain, CanonicalSpriteSourceComesBackAsItWas) {
    const fs::path dir = freshDirectory();
    const fs::path source = kFixtures / "sprites" / "canonical.sprites.txt";
    fs::copy_file(source, dir / "canonical.txt");
    expectSucceeds(dir, {"sprite-compile", "canonical.txt", "c.spr"});
    expectSucceeds(dir, {"sprite-decompile", "c.spr", "c.txt"});
    EXPECT_EQ(readText(dir / "c.txt"), readText(source));
}

TEST(Toolchain, FontGoesThereAndBack) {
    const fs::path dir = freshDirectory();
    fs::copy_file(kFixtures / "font" / "font.txt", dir / "font.txt");
    expectSucceeds(dir, {"font-compile", "font.txt", "kravn.fnt"});
    const std::vector<uint8_t> font = readFile(dir / "kravn.fnt");
    ASSERT_EQ(font.size(), 2048u);
    // The fixture's glyph g has g on its top row and its complement below.
    for (int g : {0, 1, 35, 65, 255}) {
        EXPECT_EQ(font[static_cast<size_t>(8 * g)], g);
        EXPECT_EQ(font[static_cast<size_t>(8 * g + 1)], 255 - g);
    }
    expectSucceeds(dir, {"font-decompile", "kravn.fnt", "back.txt"});
    expectSucceeds(dir, {"font-compile", "back.txt", "again.fnt"});
    EXPECT_EQ(readFile(dir / "again.fnt"), font);
    expectSucceeds(dir, {"font-decompile", "again.fnt", "again.txt"});
    EXPECT_EQ(readText(dir / "again.txt"), readText(dir / "back.txt"));
}

TEST(Toolchain, PictureComesBackThroughTheGamesReader) {
    const fs::path dir = freshDirectory();
    fs::copy_file(kFixtures / "pictures" / "scene16.png", dir / "scene.png");
    expectSucceeds(dir, {"picture-compile", "scene.png", "scene.lbm"});
    const std::vector<uint8_t> lbm = readFile(dir / "scene.lbm");
    // The bytes up to 30 are read directly below, so a shorter file has to end the test here.
    ASSERT_GT(lbm.size(), 40u);
    // 32000 bytes is the most the game reads, and the tool must refuse a picture that packs to
    // more.
    EXPECT_LE(lbm.size(), 32000u);
    EXPECT_EQ(std::string(lbm.begin(), lbm.begin() + 4), "FORM");
    // An IFF file starts with FORM, a four-byte length and the type ILBM. The BMHD tag follows at
    // byte 12 and its data at byte 20, so bytes 28 to 30 are its fields for planes, masking and
    // compression.
    EXPECT_EQ(std::string(lbm.begin() + 8, lbm.begin() + 16), "ILBMBMHD");
    EXPECT_EQ(lbm[28], 4);  // planes
    EXPECT_EQ(lbm[29], 0);  // no mask
    EXPECT_EQ(lbm[30], 1);  // ByteRun1

    expectSucceeds(dir, {"picture-decompile", "scene.lbm", "back.png"});
    const IndexedImage original = readIndexedOrFail(dir / "scene.png");
    const IndexedImage back = readIndexedOrFail(dir / "back.png");
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 200);
    EXPECT_TRUE(back.pixels == original.pixels) << firstDifference(back, original);
    EXPECT_EQ(back.palette, original.palette);  // all 16 entries, 8 bits each

    // Compiling the returned picture must give the same file, so nothing the compiler uses is lost
    // on the way through the PNG.
    expectSucceeds(dir, {"picture-compile", "back.png", "again.lbm"});
    EXPECT_EQ(readFile(dir / "again.lbm"), lbm);
}

TEST(Toolchain, PictureWithFewColoursKeepsSixteenEntries) {
    const fs::path dir = freshDirectory();
    // A checkerboard of two colours with a palette of only two entries, fewer than the sixteen the
    // format stores.
    ASSERT_TRUE(writePngIndexed((dir / "two.png").string(),
                                picture(2, [](int x, int y) { return (x ^ y) & 1; })));
    expectSucceeds(dir, {"picture-compile", "two.png", "two.lbm"});
    expectSucceeds(dir, {"picture-decompile", "two.lbm", "back.png"});
    const IndexedImage back = readIndexedOrFail(dir / "back.png");
    const IndexedImage original = readIndexedOrFail(dir / "two.png");
    EXPECT_TRUE(back.pixels == original.pixels) << firstDifference(back, original);
    // The size has to hold before entries are read. Entry 2 was not in the source and is filled up
    // with black. No entry made by picture() for these two colours is black, so the 0 must come
    // from the filling.
    ASSERT_EQ(back.palette.size(), 16u);
    EXPECT_EQ(back.palette[1], original.palette[1]);
    EXPECT_EQ(back.palette[2], 0u);
}

TEST(Toolchain, IntroPictureComesBackThroughTheGamesReader) {
    const fs::path dir = freshDirectory();
    fs::copy_file(kFixtures / "pictures" / "title256.png", dir / "title.png");
    expectSucceeds(dir, {"intro-compile", "title.png", "intro.pak", "intro.dac"});
    const std::vector<uint8_t> pak = readFile(dir / "intro.pak");
    const std::vector<uint8_t> dac = readFile(dir / "intro.dac");
    EXPECT_LE(pak.size(), 32000u);
    // 776 bytes are the tag, a four-byte length and 256 entries of three bytes: 8 + 768.
    ASSERT_EQ(dac.size(), 776u);
    EXPECT_EQ(std::string(dac.begin(), dac.begin() + 4), "CMAP");

    expectSucceeds(dir, {"intro-decompile", "intro.pak", "intro.dac", "back.png"});
    const IndexedImage original = readIndexedOrFail(dir / "title.png");
    const IndexedImage back = readIndexedOrFail(dir / "back.png");
    EXPECT_TRUE(back.pixels == original.pixels) << firstDifference(back, original);
    EXPECT_EQ(back.palette, original.palette);

    // Both outputs must repeat exactly from the returned picture, the packed pixels as well as the
    // palette.
    expectSucceeds(dir, {"intro-compile", "back.png", "again.pak", "again.dac"});
    EXPECT_EQ(readFile(dir / "again.pak"), pak);
    EXPECT_EQ(readFile(dir / "again.dac"), dac);
}

TEST(Toolchain, IntroPackingUsesRunsOnlyWhereTheySave) {
    // Row 0: three 7s, four 9s, one 255, 299 8s, then 13 alternating pixels.
    const fs::path dir = freshDirectory();
    IndexedImage image = picture(256, [](int x, int y) -> uint8_t {
        if (y > 0) return 0;
        if (x < 3) return 7;
        if (x < 7) return 9;
        if (x == 7) return 255;
        if (x < 307) return 8;
        return static_cast<uint8_t>(x & 1);
    });
    ASSERT_TRUE(writePngIndexed((dir / "p.png").string(), image));
    expectSucceeds(dir, {"intro-compile", "p.png", "p.pak", "p.dac"});
    const std::vector<uint8_t> pak = readFile(dir / "p.pak");
    // 255 opens a run and is followed by a count and a value. Three 7s stay as they are, since a
    // run would also take three bytes, while four 9s become 255, 4, 9. A single pixel of 255 must
    // be written as a run of one, or it would read as a run's start. The count is one byte, so 299
    // pixels of 8 split into 255 + 44.
    const std::vector<uint8_t> start = {7, 7, 7, 255, 4, 9, 255, 1, 255, 255, 255, 8, 255, 44, 8};
    // The 13 alternating pixels have no repeats and need one byte each after the 15 listed.
    ASSERT_GE(pak.size(), start.size() + 13);
    EXPECT_EQ(std::vector<uint8_t>(pak.begin(), pak.begin() + 15), start);
    EXPECT_EQ(pak[15], 1);  // x = 307 is odd
    EXPECT_EQ(pak[16], 0);
}

TEST(Toolchain, ContactSheetDrawsTallSpritesAcrossBands) {
    // One sprite 8 pixels wide and 200 rows tall, more than a band of the page: row r
    // has colour r mod 16 in its first pixel and is transparent elsewhere but in the
    // last pixel, colour 0.
    const fs::path dir = freshDirectory();
    std::string source = "sprite 0\n";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Each row is 8 pixels: its own colour, six transparent ones and colour 0. The colour changes
    // with every row, so a row that is lost or drawn twice where bands meet shifts all the rows
    // below it.
    for (int r = 0; r < 200; ++r) source += std::string(1, kHex[r % 16]) + "......0\n";
    writeText(dir / "tall.txt", source);
    expectSucceeds(dir, {"sprite-compile", "tall.txt", "tall.spr"});
    fs::copy_file(kFixtures / "pictures" / "scene16.png", dir / "palette.png");
    // The optional picture after the output supplies the sheet's colours, which lets the test
    // compare pixels with known palette entries.
    expectSucceeds(dir, {"contact-sheet", "tall.spr", "sheet.png", "palette.png"});

    std::string error;
    auto sheet = readPngRgb((dir / "sheet.png").string(), &error);
    ASSERT_TRUE(sheet) << error;
    const IndexedImage palette = readIndexedOrFail(dir / "palette.png");
    // The pixel indices below multiply by 320, so another width must stop the test.
    ASSERT_EQ(sheet->width, 320);
    ASSERT_GE(sheet->height, 200);
    // Find the sprite's top-left pixel: the first pixel of colour 0 of row 0.
    int left = -1, top = -1;
    // Row 0 has colour 0 at both ends, and asking for two such pixels seven apart keeps a lone
    // pixel of that colour from being taken for the sprite. The break leaves only the inner loop;
    // the outer one ends because top is set.
    for (int y = 0; y < sheet->height && top < 0; ++y)
        for (int x = 0; x + 7 < sheet->width; ++x)
            if (sheet->pixels[static_cast<size_t>(y * 320 + x)] == palette.palette[0] &&
                sheet->pixels[static_cast<size_t>(y * 320 + x + 7)] == palette.palette[0]) {
                left = x;
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    // All 200 rows must be on the sheet before they are read, one line after the other with no gap
    // at a band's edge.
    ASSERT_LE(top + 200, sheet->height);
    for (int r = 0; r < 200; ++r) {
        const size_t row = static_cast<size_t>((top + r) * 320 + left);
        EXPECT_EQ(sheet->pixels[row], palette.palette[static_cast<size_t>(r % 16)]) << r;
        EXPECT_EQ(sheet->pixels[row + 7], palette.palette[0]) << r;
        // Transparent pixels show the sheet, never a palette colour of the row.
        EXPECT_NE(sheet->pixels[row + 3], palette.palette[static_cast<size_t>(r % 16)]) << r;
    }
}

TEST(Toolchain, ContactSheetLabelsWithTheGamesFont) {
    const fs::path dir = freshDirectory();
    fs::copy_file(kFixtures / "sprites" / "small.sprites.txt", dir / "small.txt");
    fs::copy_file(kFixtures / "font" / "font.txt", dir / "font.txt");
    expectSucceeds(dir, {"sprite-compile", "small.txt", "small.spr"});
    expectSucceeds(dir, {"font-compile", "font.txt", "kravn.fnt"});
    // The same bank is drawn twice, with and without a font file, so any difference between the
    // two sheets comes from the font.
    expectSucceeds(dir, {"contact-sheet", "small.spr", "plain.png"});
    expectSucceeds(dir, {"contact-sheet", "small.spr", "font.png", "--font", "kravn.fnt"});
    std::string error;
    auto plain = readPngRgb((dir / "plain.png").string(), &error);
    auto withFont = readPngRgb((dir / "font.png").string(), &error);
    ASSERT_TRUE(plain && withFont) << error;
    // Sprite 0's label "0" starts at the sheet's top-left margin (4, 4). In the fixture
    // font glyph 48 has 00110000 on its top row and 11001111 below it.
    const auto labelled = [&](int x, int y) {
        return withFont->pixels[static_cast<size_t>(y * withFont->width + x)] == 0xE8E8E8u;
    };
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(labelled(4 + x, 4), x == 2 || x == 3) << x;
        EXPECT_EQ(labelled(4 + x, 5), x != 2 && x != 3) << x;
    }
    // Without the option the labels use other glyph shapes. Equal sheets would mean that the font
    // file had no effect.
    EXPECT_NE(plain->pixels, withFont->pixels);
}

// A file an error case writes before it runs the tool.
struct InputFile {
    std::string name;
    // Gets the full path of the file to write. The work is put off until the case runs, because
    // the directory does not exist yet when the table is built.
    std::function<void(const fs::path&)> make;
};

InputFile text(const std::string& name, const std::string& contents) {
    // Captures by value: the strings passed in are mostly temporaries of the case table and are
    // gone by the time the file is written.
    return {name, [=](const fs::path& p) { writeText(p, contents); }};
}

InputFile bytes(const std::string& name, const std::vector<uint8_t>& contents) {
    return {name, [=](const fs::path& p) { writeFile(p, contents); }};
}

InputFile png(const std::string& name, const IndexedImage& image) {
    // ASSERT_TRUE can be used here because the lambda returns nothing. On failure it leaves only
    // the lambda, and the case goes on with its input missing.
    return {name, [=](const fs::path& p) { ASSERT_TRUE(writePngIndexed(p.string(), image)); }};
}

// A sound PNG whose header then claims width x height pixels (its checksum mended).
InputFile pngClaiming(const std::string& name, uint32_t width, uint32_t height) {
    return {name, [=](const fs::path& p) {
                // Starts from a valid file, so that the claimed size is the one thing wrong with
                // it.
                ASSERT_TRUE(writePngIndexed(p.string(), picture(16, [](int, int) { return 0; })));
                std::vector<uint8_t> file = readFile(p);
                for (int i = 0; i < 4; ++i) {
                    // Width and height are stored highest byte first, at bytes 16 and 20, after
                    // the 8-byte signature and the header chunk's length and type. 16000 is
                    // written as 0, 0, 0x3E, 0x80.
                    file[16 + static_cast<size_t>(i)] = static_cast<uint8_t>(width >> (24 - 8 * i));
                    file[20 + static_cast<size_t>(i)] =
                        static_cast<uint8_t>(height >> (24 - 8 * i));
                }
                uint32_t crc = 0xFFFFFFFFu;  // over the chunk's type and data, bytes 12..28
                for (size_t i = 12; i < 29; ++i) {
                    crc ^= file[i];
                    // One step of the bitwise CRC-32 that PNG uses. 0u - (crc & 1) is all ones if
                    // the low bit is set and 0 otherwise, so the polynomial is applied without a
                    // branch.
                    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
                }
                crc = ~crc;
                // The checksum follows the 13 data bytes of the header. Left at its old value, it
                // could get the file refused as damaged before its size was looked at.
                for (int i = 0; i < 4; ++i)
                    file[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
                writeFile(p, file);
            }};
}

// Glyph blocks first..last, each 8 clear rows.
std::string fontSource(int first, int last) {
    std::string s;
    for (int g = first; g <= last; ++g) {
        s += "glyph " + std::to_string(g) + "\n";
        for (int r = 0; r < 8; ++r) s += "........\n";
    }
    return s;
}

// Eight sprites of 56 x 255 pixels, each of its own colour: more than 64 KiB of records.
std::string oversizedBank() {
    // One record takes 2 + 5 * 255 * 7 = 8927 bytes. Seven take 62489 and still fit below 65535,
    // the eighth brings the total to 71416, so the error must name sprite 7. The colours differ
    // because equal sprites are stored once and would not add up.
    std::string s;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i) {
        s += "sprite " + std::to_string(i) + "\n";
        for (int r = 0; r < 255; ++r) s += std::string(56, kHex[i]) + "\n";
    }
    return s;
}

// Makes a picture file in which the chunk named by tag is there under another name with its length
// intact. A reader can step over it as an unknown chunk and find the other one, so its complaint
// is about the missing chunk alone.
std::vector<uint8_t> ilbmWithout(const char* tag) {
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 80, 'I', 'L', 'B', 'M',
                                 'B', 'M', 'H', 'D', 0, 0, 0, 20, 1,   64,  0,   200};
    file.resize(40, 0);
    file[30] = 1;
    const std::string cmap = std::string(tag) == "CMAP" ? "XMAP" : "CMAP";
    const std::string body = std::string(tag) == "BODY" ? "XODY" : "BODY";
    file.insert(file.end(), cmap.begin(), cmap.end());
    // 48 bytes of palette are 16 entries of three bytes. Chunk lengths are stored highest byte
    // first.
    file.insert(file.end(), {0, 0, 0, 48});
    file.resize(file.size() + 48, 0x40);
    file.insert(file.end(), body.begin(), body.end());
    file.insert(file.end(), {0, 0, 0, 2, 0x81, 0});
    return file;
}

// A whole packed title of colour 0, and a palette file of black.
std::vector<uint8_t> blackPak() {
    std::vector<uint8_t> pak;
    // Each triple is a run of 255 pixels of colour 0. 250 runs would cover 63750 of the 64000
    // pixels, so the 251st is needed to reach the end.
    for (int i = 0; i < 251; ++i) pak.insert(pak.end(), {255, 255, 0});
    return pak;
}

std::vector<uint8_t> blackDac() {
    // The length bytes 0, 0, 3, 0 are 768, three bytes for each of 256 colours, and that many
    // zeros follow.
    std::vector<uint8_t> dac = {'C', 'M', 'A', 'P', 0, 0, 3, 0};
    dac.resize(dac.size() + 768, 0);
    return dac;
}

// One broken input: the files are written in order, the tool is run with args in the same
// directory, and fragment must occur somewhere in what it prints as an error. An empty inputs list
// stands for a file that does not exist.
struct ErrorCase {
    const char* what;
    std::vector<InputFile> inputs;
    std::vector<std::string> args;
    std::string fragment;  // of the message
};

TEST(Toolchain, BrokenInputsAreRefusedWithAClearMessage) {
    const std::string row8 = "........\n";
    // For cases that are about the size of a picture, where its pixels play no part.
    const auto any = [](int, int) -> uint8_t { return 0; };
    const std::vector<ErrorCase> cases = {
        // Sprite sources.
        {"odd width",
         {text("s.txt", "sprite 0\n.......\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:2: the row is 7 pixels wide; a sprite is 8, 16"},
        {"too wide",
         {text("s.txt", "sprite 0\n" + std::string(64, '.') + "\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:2: the row is 64 pixels wide"},
        {"ragged rows",
         {text("s.txt", "sprite 0\n" + row8 + ".........\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:3: the row is 9 pixels wide, the rows above are 8"},
        {"bad pixel",
         {text("s.txt", "sprite 0\n....x...\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:2: unexpected 'x' in column 5"},
        {"gap in indices",
         {text("s.txt", "sprite 1\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt: sprite 0 is missing"},
        {"index twice",
         {text("s.txt", "sprite 0\n" + row8 + "\nsprite 0\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:4: sprite 0 is defined twice (first at line 1)"},
        {"index too high",
         {text("s.txt", "sprite 200\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: index 200 is too high"},
        {"index not a number",
         {text("s.txt", "sprite x1\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: the index \"x1\" is not a number"},
        {"no rows",
         {text("s.txt", "sprite 0\n\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: sprite 0 has no rows"},
        {"row before any sprite",
         {text("s.txt", row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: a row of pixels before the first \"sprite\" line"},
        {"row after a blank line",
         {text("s.txt", "sprite 0\n" + row8 + "\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:4: a row of pixels outside a sprite"},
        {"bad name",
         {text("s.txt", "sprite 0 wasp!\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: the name \"wasp!\" holds '!'"},
        {"empty source",
         {text("s.txt", "# nothing\n")},
         {"sprite-compile", "s.txt", "o"},
         "s.txt: the source holds no sprites"},
        {"taller than a record",
         {text(
             "s.txt", "sprite 0\n" +
                          [&] {
                              std::string rows;
                              for (int i = 0; i < 256; ++i) rows += row8;
                              return rows;
                          }())},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:257: sprite 0 is taller than 255 rows"},
        {"data area too big",
         {text("s.txt", oversizedBank())},
         {"sprite-compile", "s.txt", "o"},
         "past 65535 bytes at sprite 7"},
        {"missing source", {}, {"sprite-compile", "none.txt", "o"}, "\"none.txt\": file not found"},
        // What a message echoes of the command line and the source is shown as text.
        {"control bytes in a name",
         {},
         {"sprite-compile", "n\x1b]52;c;aGk=\x07.txt", "o"},
         "\"n\\x1b]52;c;aGk=\\x07.txt\": file not found"},
        {"control bytes in a source",
         {text("s.txt", "sprite 0 wa\x1b[31msp\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "s.txt:1: the name \"wa\\x1b[31msp\" holds character code 27"},
        {"a word of a megabyte",
         {text("s.txt", "sprite 0 w" + std::string(1 << 20, 'x') + "!\n" + row8)},
         {"sprite-compile", "s.txt", "o"},
         "bytes left out)...xxxx"},
        // Sprite banks.
        {"short bank", {bytes("b.spr", {1, 0, 7})}, {"sprite-decompile", "b.spr", "o"}, "b.spr: "},
        {"transparent pixel with colour bits",
         {bytes("b.spr", {1, 0, 7, 0, 0, 0, 1, 1, 0x7F, 0x80, 0, 0, 0})},
         {"sprite-decompile", "b.spr", "o"},
         "sprite 0, row 0, column 0: a transparent pixel has colour bits"},
        {"contact sheet of a short bank",
         {bytes("b.spr", {1, 0})},
         {"contact-sheet", "b.spr", "o.png"},
         "b.spr: "},
        // Font sources and files.
        {"glyph missing",
         {text("f.txt", fontSource(0, 254))},
         {"font-compile", "f.txt", "o"},
         "f.txt: glyph 255 is missing"},
        {"glyph out of order",
         {text("f.txt", fontSource(0, 0) + fontSource(2, 2))},
         {"font-compile", "f.txt", "o"},
         "f.txt:10: glyph 1 expected here, found glyph 2"},
        {"glyph after the last",
         {text("f.txt", fontSource(0, 255) + fontSource(256, 256))},
         {"font-compile", "f.txt", "o"},
         "f.txt:2305: glyph 256 after the last glyph"},
        {"short glyph",
         {text("f.txt", "glyph 0\n" + row8 + row8 + row8 + "\nglyph 1\n")},
         {"font-compile", "f.txt", "o"},
         "f.txt:1: glyph 0 has 3 rows; a glyph has 8"},
        {"ninth row",
         {text("f.txt", fontSource(0, 0) + row8)},
         {"font-compile", "f.txt", "o"},
         "f.txt:10: a ninth row for glyph 0"},
        {"narrow glyph row",
         {text("f.txt", "glyph 0\n#######\n")},
         {"font-compile", "f.txt", "o"},
         "f.txt:2: the row is 7 pixels wide; a glyph is 8"},
        {"bad glyph pixel",
         {text("f.txt", "glyph 0\n###o....\n")},
         {"font-compile", "f.txt", "o"},
         "f.txt:2: unexpected 'o' in column 4"},
        {"short font file",
         {bytes("k.fnt", std::vector<uint8_t>(2047))},
         {"font-decompile", "k.fnt", "o"},
         "k.fnt: a font file is 2048 bytes, this one is 2047"},
        // 16-colour pictures.
        {"not a PNG", {text("p.png", "hello")}, {"picture-compile", "p.png", "o"}, "not a PNG"},
        {"RGB PNG",
         {{"p.png",
           [](const fs::path& p) {
               // The size is the accepted 320 x 200, so the kind of PNG is the only reason left to
               // refuse it.
               RgbImage rgb{320, 200, std::vector<uint32_t>(64000, 0x123456)};
               ASSERT_TRUE(writePngRgb(p.string(), rgb));
           }}},
         {"picture-compile", "p.png", "o"},
         "save it as an indexed (palette) PNG"},
        {"wrong size",
         {png("p.png", picture(16, any, 320, 199))},
         {"picture-compile", "p.png", "o"},
         "320 x 199 pixels; it must be 320 x 200"},
        {"seventeenth colour",
         {png("p.png", picture(17, [](int x, int y) { return x == 5 && y == 2 ? 16 : 3; }))},
         {"picture-compile", "p.png", "o"},
         "pixel (5, 2) has colour 16"},
        {"header claiming more pixels than the file holds",
         {pngClaiming("p.png", 16000, 16000)},
         {"picture-compile", "p.png", "o"},
         "the header claims 16000 x 16000 pixels, more than the file's "},
        {"picture too busy to fit",
         {png("p.png", picture(16, [](int x, int y) { return noise(x, y, 16); }))},
         {"picture-compile", "p.png", "o"},
         "more than the 32000 the game reads"},
        {"picture without BODY",
         {bytes("p.lbm", ilbmWithout("BODY"))},
         {"picture-decompile", "p.lbm", "o.png"},
         "\"p.lbm\": no BODY chunk"},
        {"picture without CMAP",
         {bytes("p.lbm", ilbmWithout("CMAP"))},
         {"picture-decompile", "p.lbm", "o.png"},
         "\"p.lbm\": no CMAP chunk"},
        {"picture too long for the game",
         {bytes("p.lbm", std::vector<uint8_t>(32001))},
         {"picture-decompile", "p.lbm", "o.png"},
         "\"p.lbm\": "},
        // The title picture.
        {"title of the wrong size",
         {png("t.png", picture(256, any, 640, 200))},
         {"intro-compile", "t.png", "a", "b"},
         "640 x 200 pixels"},
        {"title too busy to fit",
         {png("t.png", picture(256, [](int x, int y) { return noise(x, y, 255); }))},
         {"intro-compile", "t.png", "a", "b"},
         "more than the 32000 the game reads"},
        {"packed title too short",
         {bytes("t.pak", {255, 255, 1}), bytes("t.dac", blackDac())},
         {"intro-decompile", "t.pak", "t.dac", "o.png"},
         "ends after 255 of 64000 pixels"},
        {"palette without CMAP",
         {bytes("intro.pak", blackPak()), bytes("intro.dac", {1, 2, 3})},
         {"intro-decompile", "intro.pak", "intro.dac", "o.png"},
         "no CMAP"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory is emptied for every case, so no input or output of an earlier one can
        // hide a missing file or pass for a new output.
        const fs::path dir = freshDirectory() / "case";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const InputFile& f : c.inputs) f.make(dir / f.name);
        const ToolRun run = runTool(dir, c.args);
        // Exactly 1, not just any failure: a crash or a run stopped by timeout gives another code
        // and must not count as a refusal.
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.errors.find(c.fragment), std::string::npos) << run.errors;
        // A refused source never leaves an output behind.
        EXPECT_FALSE(fs::exists(dir / "o"));
        EXPECT_FALSE(fs::exists(dir / "o.png"));
    }
}

// What may stand where an input belongs: a FIFO would wait for a writer for ever, a
// device never ends, a directory has no bytes, and a huge sparse file would be read
// whole for nothing. Each is refused before a byte is read, named, and left as it was.

struct NodeKind {
    const char* name;
    Node node;
    const char* said;
};

// GoogleTest finds this through the namespace of NodeKind and uses it to show the parameter by
// name instead of as raw bytes.
void PrintTo(const NodeKind& k, std::ostream* os) {
    *os << k.name;
}

// Every input of every command, one at a time; the others are sound files.
struct NodeInput {
    std::vector<std::string> args;
    std::string node;  // the input made a node, as the message names it
};

// Holds no state of its own; it only gives the test below its parameter.
class ToolInputNode : public ::testing::TestWithParam<NodeKind> {};

TEST_P(ToolInputNode, IsRefusedByNameAndLeftAsItWas) {
    const NodeKind& kind = GetParam();
    const fs::path dir = freshDirectory();
    // Some nodes cannot be made everywhere; a device, for one, usually needs special rights. A
    // trial node decides this first, so that a machine which cannot make it skips the test, while
    // a failure later on is a real one.
    if (!makeNode(dir / "probe", kind.node)) GTEST_SKIP() << "cannot make such a node here";
    fs::remove_all(dir / "probe");

    // These files are the sound partners for commands with several inputs. If one of them were
    // broken, the tool could refuse it first and the message would not name the node.
    fs::copy_file(kFixtures / "sprites" / "small.sprites.txt", dir / "small.txt");
    expectSucceeds(dir, {"sprite-compile", "small.txt", "bank.spr"});
    fs::copy_file(kFixtures / "missions" / "outpost.txt", dir / "mission.txt");
    fs::copy_file(kFixtures / "missions" / "tiles.sprites.txt", dir / "tiles.sprites.txt");
    writeFile(dir / "intro.pak", blackPak());
    writeFile(dir / "intro.dac", blackDac());
    // The difficulty command gets two directories and a mission number and looks for data/mapl1
    // itself, so here the node is a file it finds and not one of its arguments.
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "recs");

    // Commands with several inputs appear once for each, since each input is opened on its own and
    // needs its own check. A new command or input belongs in this table.
    const std::vector<NodeInput> inputs = {
        {{"sprite-compile", "in.txt", "o"}, "in.txt"},
        {{"sprite-decompile", "in.spr", "o"}, "in.spr"},
        {{"font-compile", "in.txt", "o"}, "in.txt"},
        {{"font-decompile", "in.fnt", "o"}, "in.fnt"},
        {{"picture-compile", "in.png", "o"}, "in.png"},
        {{"picture-decompile", "in.lbm", "o.png"}, "in.lbm"},
        {{"intro-compile", "in.png", "o", "o.dac"}, "in.png"},
        {{"intro-decompile", "in.pak", "intro.dac", "o.png"}, "in.pak"},
        {{"intro-decompile", "intro.pak", "in.dac", "o.png"}, "in.dac"},
        {{"contact-sheet", "in.spr", "o.png"}, "in.spr"},
        {{"contact-sheet", "bank.spr", "o.png", "in.png"}, "in.png"},
        {{"contact-sheet", "bank.spr", "o.png", "in.lbm"}, "in.lbm"},
        {{"contact-sheet", "bank.spr", "o.png", "--font", "in.fnt"}, "in.fnt"},
        {{"mission-compile", "in.txt", "o"}, "in.txt"},
        {{"mission-decompile", "in", "o"}, "in"},
        {{"check", "in"}, "in"},
        {{"check", "in.txt"}, "in.txt"},
        {{"check", "mission.txt", "in.spr"}, "in.spr"},
        {{"render-mission", "in", "tiles.sprites.txt", "o.png"}, "in"},
        {{"render-mission", "mission.txt", "in.txt", "o.png"}, "in.txt"},
        {{"difficulty", "data", "recs", "1"}, "data/mapl1"},
    };
    for (const NodeInput& input : inputs) {
        SCOPED_TRACE(input.args[0] + " " + input.node);
        const fs::path node = dir / input.node;
        ASSERT_TRUE(makeNode(node, kind.node)) << node;
        const ToolRun run = runTool(dir, input.args);
        EXPECT_EQ(run.code, 1) << run.errors;
        // The message has the path in double quotes as it was given or found, then a colon and the
        // words for this kind of node.
        const std::string said = "\"" + input.node + "\": " + kind.said;
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
        // The node must still be there and of the same kind: a refusal may neither delete it nor
        // put a regular file in its place.
        EXPECT_TRUE(isNode(node, kind.node)) << node << " was replaced";
        EXPECT_FALSE(fs::exists(dir / "o"));
        EXPECT_FALSE(fs::exists(dir / "o.png"));
        // Names such as in.txt come up again in later entries and must be free for the next node.
        // remove_all also clears the directory kind.
        fs::remove_all(node);
    }

    // A recording beside a sound map: the map is read, the recording refused.
    expectSucceeds(dir, {"mission-compile", "mission.txt", "data/mapl1"});
    // Mission 1 has its recording at recs/mission1.rec. The tool comes to it only after it has
    // accepted the map, so the loop's entry for the map cannot cover this input.
    ASSERT_TRUE(makeNode(dir / "recs" / "mission1.rec", kind.node));
    const ToolRun run = runTool(dir, {"difficulty", "data", "recs", "1"});
    EXPECT_EQ(run.code, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("\"recs/mission1.rec\": ") + kind.said),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(isNode(dir / "recs" / "mission1.rec", kind.node));
}

// Runs the test once for each of the four kinds. The last argument turns the kind's name into the
// end of the test's name, so the names must differ and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ToolInputNode,
    ::testing::Values(NodeKind{"Fifo", Node::Fifo, "is a pipe (FIFO), not a file"},
                      NodeKind{"Device", Node::Device, "is a device, not a file"},
                      NodeKind{"Directory", Node::Directory, "is a directory, not a file"},
                      NodeKind{"HugeSparse", Node::HugeSparse,
                               "is larger than any such file can be"}),
    [](const ::testing::TestParamInfo<NodeKind>& kind) { return std::string(kind.param.name); });

}  // namespace
}  // namespace zk::test
