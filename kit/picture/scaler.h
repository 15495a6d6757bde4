#pragma once
// The 320 x 200 picture blown up for a window, on the CPU: where it goes in the window
// (sharp, whole pixels only, or stretched; 4:3 or square pixels), and the scaling itself
// by line and column maps worked out once per size. Sharp scaling keeps every pixel a
// crisp block and blends only the one output row or column where two source pixels
// meet, in proportion to how much of it each covers.
//
// A window shows the same picture for many refreshes and changes only part of it in
// many others, so the scaler keeps every source line scaled across and redoes only the
// lines it is told have changed, and says which output rows that touched.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/settings/settings.h"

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

// Lines [begin, end): of the source picture, or rows of the scaled one. Empty when
// begin >= end.
struct LineSpan {
    int begin = 0, end = 0;
    bool empty() const { return begin >= end; }
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

inline constexpr LineSpan kAllLines{0, kPictureHeight};

class Scaler {
  public:
    // Scales a 320 x 200 picture of 0xRRGGBB pixels to `size` (only w and h count) into
    // out, whose lines are `pitch` pixels apart; out points at the picture's top left.
    // Only the source lines in `changed` are taken as new: the output rows they bear on
    // are written, the others are left as the last call made them (at a new size, or
    // the first time, everything is written). Returns the output rows written.
    LineSpan scale(const uint32_t* picture, PictureRect size, uint32_t* out, size_t pitch,
                   LineSpan changed = kAllLines);

  private:
    struct Axis {
        std::vector<uint16_t> first;   // source pixel
        std::vector<uint16_t> weight;  // share of the next source pixel, 0..256
    };
    static Axis axisMap(int from, int to);
    void widenLine(const uint32_t* src, uint32_t* line) const;

    int width_ = 0, height_ = 0;
    Axis columns_, rows_;
    std::vector<uint32_t> lines_;  // every source line, scaled across
};

}  // namespace zk
