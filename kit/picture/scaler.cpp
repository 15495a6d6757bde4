#include "kit/picture/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zk {

namespace {

uint32_t blend(uint32_t p, uint32_t q, uint32_t w) {
    // Red and blue together, then green: each product stays within 32 bits.
    const uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
    const uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
    return (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// One output row between two scaled lines. Each channel's blend is at most 255 * 256,
// so eight of them fit 16-bit lanes exactly and give the same bytes as blend().
void blendRow(const uint32_t* top, const uint32_t* bottom, uint32_t w, uint32_t* row, size_t n) {
    size_t x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i take = _mm_set1_epi16(static_cast<short>(w));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), keep),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), take)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), keep),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), take)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), rgb));
    }
#endif
    for (; x < n; ++x) row[x] = blend(top[x], bottom[x], w);
}

// A line widened by whole pixels: each source pixel k times.
void duplicate(const uint32_t* src, size_t k, uint32_t* line) {
#ifdef __SSE2__
    if (k == 2) {
        for (size_t x = 0; x < kPictureWidth; x += 4, line += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 4), _mm_unpackhi_epi32(v, v));
        }
        return;
    }
    if (k == 3) {
        for (size_t x = 0; x < kPictureWidth; x += 4, line += 12) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line), _mm_shuffle_epi32(v, 0x40));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 4), _mm_shuffle_epi32(v, 0xA5));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 8), _mm_shuffle_epi32(v, 0xFE));
        }
        return;
    }
    if (k >= 4) {
        // Four at a time; the last four of a pixel may overlap the ones before.
        for (size_t x = 0; x < kPictureWidth; ++x, line += k) {
            const __m128i v = _mm_set1_epi32(static_cast<int>(src[x]));
            for (size_t j = 0; j + 4 <= k; j += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + j), v);
            if (k % 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k - 4), v);
        }
        return;
    }
#endif
    if (k == 1) {
        std::memcpy(line, src, kPictureWidth * sizeof(uint32_t));
        return;
    }
    for (size_t x = 0; x < kPictureWidth; ++x, line += k) std::fill_n(line, k, src[x]);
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

void Scaler::widenLine(const uint32_t* src, uint32_t* line) const {
    const auto w = static_cast<size_t>(width_);
    // Whole multiples across (the usual window widths) need no map.
    if (width_ % kPictureWidth == 0) {
        duplicate(src, w / kPictureWidth, line);
        return;
    }
    for (size_t x = 0; x < w; ++x) {
        const uint16_t a = columns_.first[x];
        const uint16_t wt = columns_.weight[x];
        line[x] = wt == 0 ? src[a] : blend(src[a], src[a + 1], wt);
    }
}

LineSpan Scaler::scale(const uint32_t* picture, PictureRect size, uint32_t* out, size_t pitch,
                       LineSpan changed) {
    if (size.w <= 0 || size.h <= 0) return {};
    if (size.w != width_ || size.h != height_) {
        width_ = size.w;
        height_ = size.h;
        columns_ = axisMap(kPictureWidth, width_);
        rows_ = axisMap(kPictureHeight, height_);
        lines_.assign(static_cast<size_t>(width_) * kPictureHeight, 0);
        changed = kAllLines;
    }
    changed.begin = std::max(changed.begin, 0);
    changed.end = std::min(changed.end, kPictureHeight);
    if (changed.empty()) return {};
    const auto w = static_cast<size_t>(width_);
    for (int y = changed.begin; y < changed.end; ++y)
        widenLine(picture + static_cast<size_t>(y) * kPictureWidth,
                  lines_.data() + static_cast<size_t>(y) * w);

    // The rows made from a changed line, alone or blended with the one above it. The
    // map only goes down the picture, so they follow one another.
    LineSpan rows{height_, 0};
    for (int r = 0; r < height_; ++r) {
        const int a = rows_.first[static_cast<size_t>(r)];
        const bool blended = rows_.weight[static_cast<size_t>(r)] != 0;
        if (a >= changed.end) break;
        if (a >= changed.begin || (blended && a + 1 >= changed.begin)) {
            rows.begin = std::min(rows.begin, r);
            rows.end = r + 1;
        }
    }
    for (int r = rows.begin; r < rows.end; ++r) {
        uint32_t* row = out + static_cast<size_t>(r) * pitch;
        const uint16_t a = rows_.first[static_cast<size_t>(r)];
        const uint16_t wt = rows_.weight[static_cast<size_t>(r)];
        const uint32_t* top = lines_.data() + a * w;
        if (wt == 0)
            std::memcpy(row, top, w * sizeof(uint32_t));
        else
            blendRow(top, top + w, wt, row, w);
    }
    return rows;
}

}  // namespace zk
