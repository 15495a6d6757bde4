// The window's scaler against a plain per-pixel rendering of the same maps: the fast
// paths (whole-pixel widening, blended rows in wide lanes, only the changed lines)
// must give the very same bytes at every size and placement a window can have.

#include "kit/picture/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zk {
namespace {

// The scaling as first written: every output pixel from its row and column maps, one
// 32-bit blend at a time.
class PlainScaler {
  public:
    void scale(const uint32_t* picture, int width, int height, uint32_t* out, size_t pitch) {
        const Axis columns = axisMap(kPictureWidth, width);
        const Axis rows = axisMap(kPictureHeight, height);
        std::vector<uint32_t> lines(static_cast<size_t>(width) * kPictureHeight);
        for (size_t y = 0; y < kPictureHeight; ++y) {
            const uint32_t* src = picture + y * kPictureWidth;
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const uint16_t a = columns.first[x], wt = columns.weight[x];
                lines[y * width + x] = wt == 0 ? src[a] : blend(src[a], src[a + 1], wt);
            }
        }
        for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
            const uint16_t a = rows.first[r], wt = rows.weight[r];
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const uint32_t top = lines[a * width + x];
                out[r * pitch + x] = wt == 0 ? top : blend(top, lines[(a + 1) * width + x], wt);
            }
        }
    }

  private:
    struct Axis {
        std::vector<uint16_t> first, weight;
    };
    static uint32_t blend(uint32_t p, uint32_t q, uint32_t w) {
        const uint32_t rb = ((p & 0xFF00FFu) * (256 - w) + (q & 0xFF00FFu) * w) >> 8;
        const uint32_t g = ((p & 0x00FF00u) * (256 - w) + (q & 0x00FF00u) * w) >> 8;
        return (rb & 0xFF00FFu) | (g & 0x00FF00u);
    }
    static Axis axisMap(int from, int to) {
        Axis axis;
        for (int i = 0; i < to; ++i) {
            const int64_t start = static_cast<int64_t>(i) * from;
            const int64_t a = start / to, boundary = (a + 1) * to;
            int64_t w = 0;
            if (start + from > boundary && a + 1 < from)
                w = ((start + from - boundary) * 256 + from / 2) / from;
            axis.first.push_back(static_cast<uint16_t>(a));
            axis.weight.push_back(static_cast<uint16_t>(std::min<int64_t>(w, 256)));
        }
        return axis;
    }
};

// Every channel value in every neighbourhood, so that each blend weight meets extremes.
std::vector<uint32_t> noisyPicture(uint32_t seed) {
    std::vector<uint32_t> p(kPictureWidth * kPictureHeight);
    for (uint32_t& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed >> 8;  // 0xRRGGBB
    }
    p[0] = 0xFFFFFF;
    p[1] = 0;
    return p;
}

struct Placement {
    int windowW, windowH;
    Scaling scaling;
    Aspect aspect;
};

// The picture's size in windows of the usual sizes, odd ones, and ones smaller than
// the picture, for each scaling and aspect.
std::vector<PictureRect> sizesToTry() {
    const Placement windows[] = {
        {640, 480, Scaling::Sharp, Aspect::Monitor},
        {960, 720, Scaling::Sharp, Aspect::Monitor},
        {1920, 1080, Scaling::Sharp, Aspect::Monitor},
        {1920, 1080, Scaling::Sharp, Aspect::Square},
        {1920, 1080, Scaling::Whole, Aspect::Monitor},
        {1920, 1080, Scaling::Stretch, Aspect::Monitor},
        {960, 720, Scaling::Whole, Aspect::Square},
        {1600, 1200, Scaling::Whole, Aspect::Monitor},
        {640, 400, Scaling::Sharp, Aspect::Square},
        {777, 555, Scaling::Stretch, Aspect::Monitor},
        {1001, 999, Scaling::Sharp, Aspect::Monitor},
        {333, 241, Scaling::Stretch, Aspect::Square},
        {300, 200, Scaling::Sharp, Aspect::Monitor},
        {161, 101, Scaling::Stretch, Aspect::Monitor},
        {320, 200, Scaling::Stretch, Aspect::Square},
        {2240, 1600, Scaling::Sharp, Aspect::Square},
        {1280, 1024, Scaling::Sharp, Aspect::Monitor},
        {1283, 965, Scaling::Stretch, Aspect::Monitor},
    };
    std::vector<PictureRect> sizes;
    for (const Placement& p : windows)
        sizes.push_back(pictureRect(p.windowW, p.windowH, p.scaling, p.aspect));
    return sizes;
}

std::vector<uint32_t> plainScaled(const std::vector<uint32_t>& picture, PictureRect size,
                                  size_t pitch) {
    std::vector<uint32_t> out(pitch * static_cast<size_t>(size.h), 0x5A5A5A5A);
    PlainScaler().scale(picture.data(), size.w, size.h, out.data(), pitch);
    return out;
}

TEST(ScalerBytes, SameAsPlainScalingAtEverySize) {
    const auto picture = noisyPicture(7);
    for (const PictureRect size : sizesToTry()) {
        SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h);
        const size_t pitch = static_cast<size_t>(size.w) + 3;  // a surface wider than the picture
        const auto want = plainScaled(picture, size, pitch);
        std::vector<uint32_t> got(want.size(), 0x5A5A5A5A);
        Scaler scaler;
        EXPECT_EQ(scaler.scale(picture.data(), size, got.data(), pitch), (LineSpan{0, size.h}));
        ASSERT_EQ(got, want);  // the pitch's padding untouched as well
    }
}

// A window that changes only some lines between two refreshes gets the same picture
// as one scaled whole, and only the rows those lines bear on are written.
TEST(ScalerBytes, ChangedLinesGiveTheWholePicture) {
    struct Change {
        int begin, end;
    };
    const Change changes[] = {{0, 1},     {199, 200}, {57, 58}, {10, 190},
                              {100, 101}, {0, 200},   {50, 50}};
    const auto before = noisyPicture(1);
    for (const PictureRect size : sizesToTry()) {
        const size_t pitch = static_cast<size_t>(size.w);
        Scaler scaler;
        std::vector<uint32_t> window(pitch * static_cast<size_t>(size.h));
        scaler.scale(before.data(), size, window.data(), pitch);
        auto picture = before;
        uint32_t seed = 3;
        for (const Change& c : changes) {
            SCOPED_TRACE(::testing::Message()
                         << size.w << "x" << size.h << " lines " << c.begin << ".." << c.end);
            seed += 11;
            const auto fresh = noisyPicture(seed);
            std::copy(fresh.begin() + c.begin * kPictureWidth,
                      fresh.begin() + c.end * kPictureWidth,
                      picture.begin() + c.begin * kPictureWidth);
            const auto previous = window;
            // Rows outside the returned span are poisoned: writing them would show.
            const LineSpan rows =
                scaler.scale(picture.data(), size, window.data(), pitch, LineSpan{c.begin, c.end});
            const auto want = plainScaled(picture, size, pitch);
            ASSERT_EQ(window, want);
            if (c.begin == c.end) {
                EXPECT_TRUE(rows.empty());
                continue;
            }
            // Exactly the rows that differ, or could: every row outside is as it was,
            // and the span is no wider than the lines' own rows plus one blended row
            // either side.
            for (int r = 0; r < size.h; ++r) {
                if (r >= rows.begin && r < rows.end) continue;
                ASSERT_TRUE(std::equal(previous.begin() + r * pitch,
                                       previous.begin() + (r + 1) * pitch,
                                       want.begin() + r * pitch))
                    << "row " << r << " changed outside " << rows.begin << ".." << rows.end;
            }
            const double perLine = static_cast<double>(size.h) / kPictureHeight;
            EXPECT_LE(rows.end - rows.begin, (c.end - c.begin) * perLine + 2 + perLine);
            EXPECT_GE(rows.end - rows.begin, static_cast<int>((c.end - c.begin) * perLine) - 1);
        }
    }
}

// The rows outside a partial update are the caller's: a window whose surface holds
// something else there (a poisoned buffer) keeps it.
TEST(ScalerBytes, PartialUpdateWritesOnlyItsRows) {
    const auto picture = noisyPicture(5);
    const PictureRect size{0, 0, 960, 720};
    Scaler scaler;
    std::vector<uint32_t> out(960 * 720, 0);
    scaler.scale(picture.data(), size, out.data(), 960);
    std::fill(out.begin(), out.end(), 0xDEADBEEF);
    const LineSpan rows = scaler.scale(picture.data(), size, out.data(), 960, LineSpan{20, 21});
    EXPECT_EQ(rows, (LineSpan{72, 76}));  // 3.6 rows a line: 72..75, the last one blended
    for (int r = 0; r < 720; ++r)
        EXPECT_EQ(out[static_cast<size_t>(r) * 960] == 0xDEADBEEF, r < 72 || r >= 76) << r;
    // A new size writes everything, whatever it is told.
    const LineSpan all =
        scaler.scale(picture.data(), {0, 0, 640, 480}, out.data(), 640, LineSpan{20, 21});
    EXPECT_EQ(all, (LineSpan{0, 480}));
}

}  // namespace
}  // namespace zk
