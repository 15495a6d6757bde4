#include "hosts/common/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk {

namespace {

uint32_t blend(uint32_t p, uint32_t q, uint32_t w) {
    // Red and blue together, then green: each product stays within 32 bits.
    const uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
    const uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

}  // namespace

namespace {

// Whole scaling: every pixel the same whole size; on the monitor's shape the height is
// the nearest whole multiple to 1.2 times the width's, so the shape is close to 4:3.
int wholeHeightMultiple(int k, Aspect aspect) {
    return aspect == Aspect::Monitor ? (k * 6 + 2) / 5 : k;
}

}  // namespace

PictureRect windowSize(int scale, Scaling scaling, Aspect aspect) {
    const int k = std::max(scale, 1);
    const int shownHeight = aspect == Aspect::Monitor ? 240 : kPictureHeight;
    if (scaling == Scaling::Whole)
        return {0, 0, kPictureWidth * k, kPictureHeight * wholeHeightMultiple(k, aspect)};
    return {0, 0, kPictureWidth * k, shownHeight * k};
}

PictureRect pictureRect(int windowWidth, int windowHeight, Scaling scaling, Aspect aspect) {
    PictureRect r{0, 0, std::max(windowWidth, 0), std::max(windowHeight, 0)};
    // The old monitor drew the 200 lines over the height of a 4:3 picture.
    const int shownHeight = aspect == Aspect::Monitor ? 240 : kPictureHeight;
    if (scaling == Scaling::Stretch) return r;
    if (scaling == Scaling::Whole) {
        for (int k = windowWidth / kPictureWidth; k >= 1; --k) {
            const int ky = wholeHeightMultiple(k, aspect);
            if (kPictureHeight * ky <= windowHeight) {
                r.w = kPictureWidth * k;
                r.h = kPictureHeight * ky;
                r.x = (windowWidth - r.w) / 2;
                r.y = (windowHeight - r.h) / 2;
                return r;
            }
        }
        // Smaller than the picture: sharp is the best there is.
    }
    const int k = std::min(windowWidth / kPictureWidth, windowHeight / shownHeight);
    if (k >= 1) {
        r.w = kPictureWidth * k;
        r.h = shownHeight * k;
    } else if (static_cast<int64_t>(windowWidth) * shownHeight >
               static_cast<int64_t>(windowHeight) * kPictureWidth) {
        r.h = windowHeight;
        r.w = windowHeight * kPictureWidth / shownHeight;
    } else {
        r.w = windowWidth;
        r.h = windowWidth * shownHeight / kPictureWidth;
    }
    r.x = (windowWidth - r.w) / 2;
    r.y = (windowHeight - r.h) / 2;
    return r;
}

Scaler::Axis Scaler::axisMap(int from, int to) {
    Axis axis;
    axis.first.resize(static_cast<size_t>(to));
    axis.weight.resize(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        // Output pixel i covers source [i * from / to, (i + 1) * from / to); measured in
        // units of 1/to of a source pixel so that everything stays whole.
        const int64_t start = static_cast<int64_t>(i) * from;
        const int64_t end = start + from;
        const int64_t a = start / to;
        const int64_t boundary = (a + 1) * to;
        int64_t w = 0;
        if (end > boundary && a + 1 < from) w = ((end - boundary) * 256 + from / 2) / from;
        axis.first[static_cast<size_t>(i)] = static_cast<uint16_t>(a);
        axis.weight[static_cast<size_t>(i)] = static_cast<uint16_t>(std::min<int64_t>(w, 256));
    }
    return axis;
}

void Scaler::scale(const uint32_t* picture, PictureRect size, uint32_t* out, size_t pitch) {
    if (size.w <= 0 || size.h <= 0) return;
    if (size.w != width_ || size.h != height_) {
        width_ = size.w;
        height_ = size.h;
        columns_ = axisMap(kPictureWidth, width_);
        rows_ = axisMap(kPictureHeight, height_);
        lines_.assign(static_cast<size_t>(width_) * kPictureHeight, 0);
    }
    const auto w = static_cast<size_t>(width_);
    // Whole multiples across (the usual window widths) need no map: each pixel k times.
    const size_t across = width_ % kPictureWidth == 0 ? w / kPictureWidth : 0;
    for (size_t y = 0; y < kPictureHeight; ++y) {
        const uint32_t* src = picture + y * kPictureWidth;
        uint32_t* line = lines_.data() + y * w;
        if (across > 0) {
            for (size_t x = 0; x < kPictureWidth; ++x, line += across)
                std::fill_n(line, across, src[x]);
            continue;
        }
        for (size_t x = 0; x < w; ++x) {
            const uint16_t a = columns_.first[x];
            const uint16_t wt = columns_.weight[x];
            line[x] = wt == 0 ? src[a] : blend(src[a], src[a + 1], wt);
        }
    }
    for (size_t r = 0; r < static_cast<size_t>(height_); ++r) {
        uint32_t* row = out + r * pitch;
        const uint16_t a = rows_.first[r];
        const uint16_t wt = rows_.weight[r];
        const uint32_t* top = lines_.data() + a * w;
        if (wt == 0) {
            std::memcpy(row, top, w * sizeof(uint32_t));
        } else {
            const uint32_t* bottom = top + w;
            for (size_t x = 0; x < w; ++x) row[x] = blend(top[x], bottom[x], wt);
        }
    }
}

}  // namespace zk
