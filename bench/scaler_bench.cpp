// The window's CPU scaling: a whole new picture (play, where the page scrolls), and
// one changed line (a counter on the status line), at the usual window sizes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "kit/picture/scaler.h"

namespace zk {
namespace {

std::vector<uint32_t> picture() {
    std::vector<uint32_t> p(kPictureWidth * kPictureHeight);
    uint32_t seed = 1;
    for (uint32_t& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed >> 8;
    }
    return p;
}

void scaleTo(benchmark::State& state, PictureRect size, LineSpan changed) {
    const auto source = picture();
    std::vector<uint32_t> out(static_cast<size_t>(size.w) * static_cast<size_t>(size.h));
    Scaler scaler;
    scaler.scale(source.data(), size, out.data(), static_cast<size_t>(size.w));
    for (auto _ : state) {
        scaler.scale(source.data(), size, out.data(), static_cast<size_t>(size.w), changed);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size.w * size.h * 4 *
                            (changed.end - changed.begin) / kPictureHeight);
}

const PictureRect k640{0, 0, 640, 480};
const PictureRect k960{0, 0, 960, 720};
const PictureRect k1280{0, 0, 1280, 960};      // sharp 4:3 in a 1920 x 1080 screen
const PictureRect kStretch{0, 0, 1920, 1080};  // stretched across it

BENCHMARK_CAPTURE(scaleTo, whole_640x480, k640, kAllLines);
BENCHMARK_CAPTURE(scaleTo, whole_960x720, k960, kAllLines);
BENCHMARK_CAPTURE(scaleTo, whole_1280x960, k1280, kAllLines);
BENCHMARK_CAPTURE(scaleTo, whole_1920x1080_stretch, kStretch, kAllLines);
BENCHMARK_CAPTURE(scaleTo, one_line_960x720, k960, LineSpan{190, 191});

}  // namespace
}  // namespace zk
