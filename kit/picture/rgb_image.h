#pragma once
// A picture as the hosts hand it around: the displayed page in true colour.

#include <cstdint>
#include <vector>

namespace zk {

// Pixels row by row, each 0xRRGGBB.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

}  // namespace zk
