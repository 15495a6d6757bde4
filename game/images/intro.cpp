/*
 * Brings the title picture to the screen in three stages: packed pixels are expanded into the
 * image buffer, the colours are converted and sent to the DAC, and rows are written to VGA memory
 * as a growing band. Both loaders read through the one file buffer, so unpacking after the palette
 * load would overwrite the colours kept there. The reveal draws from the image buffer, so
 * unpackIntro has to run before it.
 */
#include "game/images/intro.h"

#include <algorithm>

#include "game/display/video.h"
#include "game/images/ilbm.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

namespace {

constexpr int kWidth = 320;
constexpr int kRows = 200;
constexpr size_t kPixels = size_t{kWidth} * kRows;
constexpr size_t kDacBytes = 256 * 3;
const char* const kPakName = "intro.pak";
const char* const kDacName = "intro.dac";

}  // namespace

void unpackIntro(Game& game) {
    readWholeFile(game, kPakName);
    const ImageBuffers& images = game.images;
    const uint8_t* in = images.fileBuffer.data();
    uint8_t* out = game.images.imageBuffer.data();
    const size_t length = images.fileLength;
    size_t s = 0;
    size_t d = 0;
    while (d < kPixels) {
        if (s >= length) break;
        // A byte below 255 is one pixel; 255 opens a run of count and value, so 255, 4, 9 gives
        // four pixels of 9.
        uint8_t b = in[s];
        if (b < 255) {
            out[d++] = b;
            s += 1;
            continue;
        }
        if (length - s < 3) break;
        size_t n = in[s + 1];
        uint8_t v = in[s + 2];
        // A run may reach past the last pixel; what lies beyond it is dropped.
        std::fill_n(out + d, std::min(n, kPixels - d), v);
        d += n;
        s += 3;
    }
    if (d < kPixels)
        dataError(game, kPakName,
                  "packed picture ends after " + std::to_string(d) + " of " +
                      std::to_string(kPixels) + " pixels");
}

void loadIntroPalette(Game& game) {
    readWholeFile(game, kDacName);
    int16_t tag = findTag(game, "CMAP");
    if (tag < 0) dataError(game, kDacName, "no CMAP chunk");
    ImageBuffers& images = game.images;
    // The four length bytes after the tag are skipped.
    auto p = static_cast<size_t>(tag) + 4;
    if (p + kDacBytes > images.fileLength)
        dataError(game, kDacName, "CMAP holds fewer than 768 colour bytes");
    // Converted in place: the title's fade reads these 6-bit values again later.
    for (size_t k = p; k < p + kDacBytes; ++k)
        images.fileBuffer[k] = static_cast<uint8_t>(images.fileBuffer[k] >> 2);
    for (int c = 0; c < 256; ++c, p += 3)
        setDacEntry(game, static_cast<uint8_t>(c), images.fileBuffer[p], images.fileBuffer[p + 1],
                    images.fileBuffer[p + 2]);
}

void revealStep(Game& game, int i) {
    // A step of 0 would divide by zero in j % i.
    if (i < 1 || i > kRows) return;
    Vga& vga = game.machine.vga;
    const uint8_t* picture = game.images.imageBuffer.data();
    int skip = 0;
    // With i = 67, j starts at 134: picture rows 134, 67 and 0 land on screen rows 134, 133 and
    // 132, as skip has reached 0, 66 and 132.
    for (int j = kRows + 1 - i; j >= 0; --j) {
        if (j % i != 0) {
            ++skip;
        } else if (j < kRows) {
            // Row 200 exists only as j in the last step, and there is nothing to copy.
            const uint8_t* row = picture + j * kWidth;
            auto screen = static_cast<uint16_t>((j + skip) * kWidth);
            for (int x = 0; x < kWidth; ++x) vga.write(static_cast<uint16_t>(screen + x), row[x]);
        }
    }
    // Clears the top row of the band, which the step before can have left lit: i = 100 leaves row
    // 101, and i = 99 moves on to row 102.
    auto blank = static_cast<uint16_t>(skip * kWidth);
    for (int x = 0; x < kWidth; ++x) vga.write(static_cast<uint16_t>(blank + x), 0);
}

void revealPicture(Game& game) {
    for (int i = kRows; i >= 1; --i) revealStep(game, i);
}

}  // namespace zk
