#pragma once
// PNG files in and out: screenshots, the art sources the data tool compiles and the
// reference images tests compare against.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/picture/rgb_image.h"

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

// A PNG file larger than this is refused unread: far more than any picture, screenshot
// or reference image of ours takes.
inline constexpr size_t kLargestPng = 64u << 20;

// Files are read by the one reader of files (a FIFO, a device or a directory is refused
// with what it is, and the size checked before reading), then decoded from memory.
// Palette PNGs only (bit depth 1 to 8); indices come back exactly as stored.
std::optional<IndexedImage> readPngIndexed(const std::string& path, std::string* error = nullptr);
// Any PNG, converted to 8-bit RGB (alpha dropped, 16-bit channels reduced).
std::optional<RgbImage> readPngRgb(const std::string& path, std::string* error = nullptr);

// The same from the bytes of a file already read; name stands for it in messages.
std::optional<IndexedImage> decodePngIndexed(std::span<const uint8_t> bytes,
                                             const std::string& name, std::string* error = nullptr);
std::optional<RgbImage> decodePngRgb(std::span<const uint8_t> bytes, const std::string& name,
                                     std::string* error = nullptr);

}  // namespace zk
