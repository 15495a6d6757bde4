// What a virtual X server really shows, for the window tests: reads the screen from the
// dump Xvfb keeps of it (-fbdir), writes it as a PNG, and says whether a window shows the
// game's picture whole, stretched over all of the window.
//
// Usage: zandork_screen_check SCREEN OUT.png [X Y W H PICTURE.png]
//   SCREEN       the server's screen dump (an XWD file, as Xvfb -fbdir keeps it)
//   OUT.png      the screen as a PNG, to look at
//   X Y W H      the window, as the server places it
//   PICTURE.png  the game's own 320 x 200 picture (its screenshot key writes it)
// Exit status: 0 when the window shows the picture (or nothing was to be compared),
// 1 when it does not, 2 when a file could not be read or written, 3 when the picture is
// too plain to tell.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/picture/png_io.h"

namespace {

// An XWD file starts with these 32-bit fields, most significant byte first.
enum XwdField {
    kHeaderSize = 0,
    kPixmapFormat = 2,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
    kFieldCount = 25,
};
constexpr uint32_t kZPixmap = 2;
constexpr size_t kXwdColourSize = 12;

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The channel a mask selects, as 0..255.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

std::optional<zk::RgbImage> readXwd(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (b.size() < kFieldCount * 4) {
        error = path + ": not a screen dump";
        return std::nullopt;
    }
    auto field = [&](XwdField f) { return bigEndian(b, static_cast<size_t>(f) * 4); };
    const uint32_t bpp = field(kBitsPerPixel);
    if (field(kPixmapFormat) != kZPixmap || (bpp != 32 && bpp != 24)) {
        error = path + ": only 24- and 32-bit true colour dumps are read";
        return std::nullopt;
    }
    zk::RgbImage image;
    image.width = static_cast<int>(field(kPixmapWidth));
    image.height = static_cast<int>(field(kPixmapHeight));
    const size_t pitch = field(kBytesPerLine);
    const size_t start = field(kHeaderSize) + field(kColourCount) * kXwdColourSize;
    if (b.size() < start + pitch * static_cast<size_t>(image.height)) {
        error = path + ": the dump is cut short";
        return std::nullopt;
    }
    const bool lsbFirst = field(kByteOrder) == 0;
    const size_t bytes = bpp / 8;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const size_t at =
                start + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
            uint32_t pixel = 0;
            for (size_t i = 0; i < bytes; ++i)
                pixel |= static_cast<uint32_t>(b[at + i]) << (8 * (lsbFirst ? i : bytes - 1 - i));
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                         static_cast<size_t>(x)] = channel(pixel, field(kRedMask)) << 16 |
                                                   channel(pixel, field(kGreenMask)) << 8 |
                                                   channel(pixel, field(kBlueMask));
        }
    }
    return image;
}

int colourDistance(uint32_t p, uint32_t q) {
    int most = 0;
    for (int s = 0; s <= 16; s += 8) {
        const int d =
            std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 8) {
        std::fprintf(stderr, "usage: %s SCREEN OUT.png [X Y W H PICTURE.png]\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::optional<zk::RgbImage> screen = readXwd(argv[1], error);
    if (!screen || !zk::writePngRgb(argv[2], *screen, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (argc == 3) return 0;

    const int wx = std::atoi(argv[3]), wy = std::atoi(argv[4]);
    const int ww = std::atoi(argv[5]), wh = std::atoi(argv[6]);
    const std::optional<zk::RgbImage> picture = zk::readPngRgb(argv[7], &error);
    if (!picture) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (ww <= 0 || wh <= 0 || wx < 0 || wy < 0 || wx + ww > screen->width ||
        wy + wh > screen->height) {
        std::printf("the window (%dx%d at %d,%d) is not all on the %dx%d screen\n", ww, wh, wx, wy,
                    screen->width, screen->height);
        return 1;
    }
    // A plain picture (the black of the text-mode start) would look the same cropped.
    std::map<uint32_t, int> colours;
    for (uint32_t p : picture->pixels) ++colours[p];
    int commonest = 0;
    for (const auto& [colour, count] : colours) commonest = std::max(commonest, count);
    if (colours.size() < 8 || commonest * 2 > picture->width * picture->height) {
        std::printf("the picture is too plain to tell a crop by (%zu colours)\n", colours.size());
        return 3;
    }
    // Each pixel of the picture is looked for in the middle of the stretch of the window
    // it is stretched over, where smoothing has not blended it with its neighbours. A
    // crop, a picture left at another size or drawn off centre misses nearly all of them.
    constexpr int kNear = 12;
    int missed = 0;
    int firstMissX = -1, firstMissY = -1;
    for (int y = 0; y < picture->height; ++y) {
        const int sy = wy + static_cast<int>((2 * y + 1) * static_cast<int64_t>(wh) /
                                             (2 * static_cast<int64_t>(picture->height)));
        for (int x = 0; x < picture->width; ++x) {
            const int sx = wx + static_cast<int>((2 * x + 1) * static_cast<int64_t>(ww) /
                                                 (2 * static_cast<int64_t>(picture->width)));
            const uint32_t want =
                picture->pixels[static_cast<size_t>(y) * static_cast<size_t>(picture->width) +
                                static_cast<size_t>(x)];
            const uint32_t seen =
                screen->pixels[static_cast<size_t>(sy) * static_cast<size_t>(screen->width) +
                               static_cast<size_t>(sx)];
            if (colourDistance(want, seen) > kNear) {
                if (missed++ == 0) firstMissX = x, firstMissY = y;
            }
        }
    }
    const int total = picture->width * picture->height;
    // A few pixels may differ where the picture's edges fall between output pixels.
    if (missed * 100 > total) {
        std::printf(
            "the window (%dx%d at %d,%d) does not show the picture: %d of %d pixels "
            "differ, the first at %d,%d\n",
            ww, wh, wx, wy, missed, total, firstMissX, firstMissY);
        return 1;
    }
    std::printf("the window (%dx%d at %d,%d) shows the picture (%d of %d pixels differ)\n", ww, wh,
                wx, wy, missed, total);
    return 0;
}
