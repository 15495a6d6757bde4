#pragma once
// The 320 x 200 picture blown up for a window, on the CPU: where it goes in the window
// (sharp, whole pixels only, or stretched; 4:3 or square pixels), and the scaling itself
// by line and column maps worked out once per size. Sharp scaling keeps every pixel a
// crisp block and blends only the one output row or column where two source pixels
// meet, in proportion to how much of it each covers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/settings.h"

namespace zk {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in a window of the given size, centred, black around it.
PictureRect pictureRect(int windowWidth, int windowHeight, Scaling scaling, Aspect aspect);

// The window a scale asks for: the picture at that many pixels a pixel, filling it
// (with whole scaling, the whole multiples the picture is drawn at; only w and h count).
PictureRect windowSize(int scale, Scaling scaling, Aspect aspect);

class Scaler {
  public:
    // Scales a 320 x 200 picture of 0xRRGGBB pixels to `size` (only w and h count) into
    // out, whose lines are `pitch` pixels apart; out points at the picture's top left.
    void scale(const uint32_t* picture, PictureRect size, uint32_t* out, size_t pitch);

  private:
    struct Axis {
        std::vector<uint16_t> first;   // source pixel
        std::vector<uint16_t> weight;  // share of the next source pixel, 0..256
    };
    static Axis axisMap(int from, int to);

    int width_ = 0, height_ = 0;
    Axis columns_, rows_;
    std::vector<uint32_t> lines_;  // every source line, scaled across
};

}  // namespace zk
