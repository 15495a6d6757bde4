/*
 * Compares a page of video memory with a stored text picture and explains any difference. The page
 * is first captured as sixteen 6-bit colours and 64000 colour numbers, and both the text form and
 * the PNG pictures are made from that capture. Writing and parsing the text mirror each other, so
 * a change to the format has to be made in both. A missing golden is either written or reported,
 * depending on an environment variable; an existing one is parsed and compared, and pictures are
 * saved only when the test is about to fail.
 */
#include "golden_support.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zk::test {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// Has to match the first line of a golden exactly, so changing it makes the existing goldens
// malformed.
constexpr const char* kMagic = "zandork-golden 1";

// Pixels are colour numbers that index colours, stored row by row: (x, y) is at y * 320 + x.
struct Frame {
    std::array<Rgb6, 16> colours{};
    std::vector<uint8_t> pixels;  // kWidth * kHeight colours 0..15
};

Frame capture(const Vga& vga, uint16_t pageOffset) {
    Frame f;
    for (int i = 0; i < 16; ++i) f.colours[i] = vga.colourOfAttribute(static_cast<uint8_t>(i));
    f.pixels.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            f.pixels[y * kWidth + x] = static_cast<uint8_t>(vga.pixel(pageOffset, x, y));
    return f;
}

uint32_t toRgb8(Rgb6 c) {
    // Spreads 0..63 over 0..255; adding 31, about half the divisor, rounds to the nearest value.
    // So 63 gives 255, 32 gives 130 and 1 gives 4. A component above 63 would spill into its
    // neighbour's byte.
    auto up = [](uint8_t v) { return static_cast<uint32_t>((v * 255 + 31) / 63); };
    return (up(c.r) << 16) | (up(c.g) << 8) | up(c.b);
}

RgbImage toImage(const Frame& f) {
    RgbImage image{kWidth, kHeight, std::vector<uint32_t>(kWidth * kHeight)};
    for (size_t i = 0; i < f.pixels.size(); ++i) image.pixels[i] = toRgb8(f.colours[f.pixels[i]]);
    return image;
}

// Keeps the low 8 bits only and pads with a zero, so each component takes two digits, as the
// six-digit colour words of the parser require.
std::string hex2(unsigned v) {
    static const char* digits = "0123456789abcdef";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

std::string serialise(const Frame& f) {
    std::string out = std::string(kMagic) + "\ncolours";
    for (const Rgb6& c : f.colours) out += " " + hex2(c.r) + hex2(c.g) + hex2(c.b);
    out += "\n";
    static const char* digits = "0123456789abcdef";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) out += digits[f.pixels[y * kWidth + x] & 15];
        out += "\n";
    }
    return out;
}

// Takes capitals as well, though the writer uses small letters; -1 marks any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty on success, else what is wrong with the file.
std::string parse(const std::string& text, Frame& f) {
    std::istringstream in(text);
    std::string line;
    // The reader strips the newline but not a carriage return, so a golden saved with CRLF line
    // ends is already refused here.
    if (!std::getline(in, line) || line != kMagic)
        return "first line is not \"" + std::string(kMagic) + "\"";
    if (!std::getline(in, line)) return "no colours line";
    std::istringstream colours(line);
    std::string word;
    colours >> word;
    if (word != "colours") return "second line does not start with \"colours\"";
    for (int i = 0; i < 16; ++i) {
        if (!(colours >> word) || word.size() != 6)
            return "colour " + std::to_string(i) + " missing";
        int v[6];
        for (int k = 0; k < 6; ++k)
            if ((v[k] = hexValue(word[k])) < 0)
                return "colour " + std::to_string(i) + " is not hex";
        f.colours[i] =
            Rgb6{static_cast<uint8_t>(v[0] * 16 + v[1]), static_cast<uint8_t>(v[2] * 16 + v[3]),
                 static_cast<uint8_t>(v[4] * 16 + v[5])};
    }
    f.pixels.assign(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        // The length must be exactly 320, which also keeps the indexing below within the line.
        if (!std::getline(in, line) || line.size() != kWidth)
            return "pixel line " + std::to_string(y) + " missing or not 320 digits";
        for (int x = 0; x < kWidth; ++x) {
            const int v = hexValue(line[x]);
            if (v < 0)
                return "pixel line " + std::to_string(y) + " has a character that is not hex";
            f.pixels[y * kWidth + x] = static_cast<uint8_t>(v);
        }
    }
    return {};
}

std::string colourText(Rgb6 c) {
    return hex2(c.r) + hex2(c.g) + hex2(c.b);
}

}  // namespace

RgbImage renderPage(const Vga& vga, uint16_t pageOffset) {
    return toImage(capture(vga, pageOffset));
}

::testing::AssertionResult matchesGolden(const Vga& vga, uint16_t pageOffset,
                                         const std::string& name) {
    namespace fs = std::filesystem;
    // Goldens belong to the source tree wherever the test is started, while the pictures of a
    // failure go to the working directory.
    const fs::path golden = fs::path(ZANDORK_SOURCE_DIR) / "tests" / "golden" / (name + ".golden");
    const Frame actual = capture(vga, pageOffset);
    const fs::path actualPng = fs::current_path() / (name + ".actual.png");
    const fs::path diffPng = fs::current_path() / (name + ".diff.png");

    // Only a missing golden can be written. With the variable set, an existing one is still
    // compared and not replaced.
    if (!fs::exists(golden)) {
        const char* update = std::getenv("ZANDORK_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            fs::create_directories(golden.parent_path());
            std::ofstream out(golden, std::ios::binary | std::ios::trunc);
            out << serialise(actual);
            if (!out) return ::testing::AssertionFailure() << "could not write " << golden;
            return ::testing::AssertionSuccess() << "wrote new golden " << golden;
        }
        // A failure to save the picture is added to the message and does not hide the missing
        // golden.
        std::string error;
        writePngRgb(actualPng.string(), toImage(actual), &error);
        return ::testing::AssertionFailure()
               << "no golden " << golden << "; the picture drawn is in " << actualPng
               << "; run with ZANDORK_UPDATE_GOLDEN=1 to accept it"
               << (error.empty() ? "" : " (" + error + ")");
    }

    std::ifstream in(golden, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Frame expected;
    const std::string fault = parse(text, expected);
    if (!fault.empty())
        return ::testing::AssertionFailure() << "golden " << golden << " is malformed: " << fault;

    std::ostringstream report;
    int colourDiffs = 0;
    for (int i = 0; i < 16; ++i) {
        if (colourText(expected.colours[i]) == colourText(actual.colours[i])) continue;
        ++colourDiffs;
        report << "\n  colour " << i << ": expected " << colourText(expected.colours[i]) << ", got "
               << colourText(actual.colours[i]);
    }
    int pixelDiffs = 0;
    // Starts as the picture drawn, so the loop can dim or mark each pixel in place.
    RgbImage diff = toImage(actual);
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        // Colour numbers are compared, not the shades shown, so two numbers with the same shade
        // still differ.
        if (actual.pixels[i] != expected.pixels[i]) {
            // Only the first difference is spelled out, to keep the report short; index 645 is
            // reported as (5, 2).
            if (pixelDiffs == 0)
                report << "\n  first differing pixel (" << i % kWidth << ", " << i / kWidth
                       << "): expected colour " << int(expected.pixels[i]) << ", got "
                       << int(actual.pixels[i]);
            ++pixelDiffs;
            diff.pixels[i] = 0xFF00FF;
        } else {
            const uint32_t c = diff.pixels[i];
            // The shift pushes the low bits of one component into the next, and the mask removes
            // them: 0xFF8040 becomes 0x3FE010, then 0x3F2010.
            diff.pixels[i] = ((c >> 2) & 0x3F3F3F);  // a quarter of the brightness
        }
    }
    // A changed colour fails the comparison even when all pixel numbers agree; the diff picture
    // then has no magenta in it.
    if (colourDiffs == 0 && pixelDiffs == 0) return ::testing::AssertionSuccess();

    std::string error;
    writePngRgb(actualPng.string(), toImage(actual), &error);
    writePngRgb(diffPng.string(), diff, &error);
    return ::testing::AssertionFailure()
           << "page at " << pageOffset << " differs from golden " << golden << ": " << pixelDiffs
           << " pixels, " << colourDiffs << " colours" << report.str() << "\n  see " << actualPng
           << " and " << diffPng << (error.empty() ? "" : "\n  (" + error + ")");
}

}  // namespace zk::test
