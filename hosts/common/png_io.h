#pragma once
// PNG files in and out: screenshots, the art sources the data tool compiles and the
// reference images tests compare against.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/rgb_image.h"

namespace zk {

// One palette index per pixel, row by row; palette entries are 0xRRGGBB.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

// Each returns false (or nothing) on failure and, when error is given, sets it to a
// message naming the file and the fault. Writers go through a temporary file, so a
// failed write never leaves a half-written image under the final name.
bool writePngRgb(const std::string& path, const RgbImage& image, std::string* error = nullptr);
bool writePngIndexed(const std::string& path, const IndexedImage& image,
                     std::string* error = nullptr);

// Palette PNGs only (bit depth 1 to 8); indices come back exactly as stored.
std::optional<IndexedImage> readPngIndexed(const std::string& path, std::string* error = nullptr);
// Any PNG, converted to 8-bit RGB (alpha dropped, 16-bit channels reduced).
std::optional<RgbImage> readPngRgb(const std::string& path, std::string* error = nullptr);

}  // namespace zk
