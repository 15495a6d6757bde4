// The innermost drawing loops of every frame: sprites of the common widths, unclipped
// and at the edges, and glyphs. Besides host time per call, each reports the emulated
// time a call costs on the modelled period machine.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/display/blitter.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/state/game.h"
#include "machine/machine.h"

namespace zk {
namespace {

// Member order matters: game is built on a reference to machine, so machine must be declared first
// and destroyed last. Mode 0Dh is the 16-colour planar mode, and drawSilhouette takes its colour
// from shadowColour.
struct Bench {
    Machine machine{MachineConfig{false, ".", 0}};
    Game game{machine};
    Bench() {
        machine.biosSetMode(0x0D);
        game.display.drawPage = kPage1;
        game.display.shadowColour = 7;
    }
};

// A 16-row record with a ragged outline and every colour, as ships and enemies have.
std::vector<uint8_t> shipRecord(int width) {
    const int h = 16;
    const size_t n = static_cast<size_t>(h) * width;
    std::vector<uint8_t> r(2 + 5 * n);
    r[0] = static_cast<uint8_t>(h);
    r[1] = static_cast<uint8_t>(width);
    uint32_t seed = 1;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // ORing in 18h keeps the middle two pixels of each byte solid, so no mask byte is empty.
        const auto mask = static_cast<uint8_t>((seed >> 16) | 0x18);
        r[2 + i] = mask;
        for (int k = 0; k < 4; ++k)
            r[2 + (k + 1) * n + i] = static_cast<uint8_t>((seed >> (8 + 4 * k)) & mask);
    }
    return r;
}

enum Placement { kUnclipped, kLeftEdge, kRightEdge, kTopEdge };

// Each x gives shift 5, so the placements differ in clipping alone. At x = -11 one source byte is
// skipped and width - 1 bytes are drawn per row; at 309 the row starts in column 38 and has 2
// bytes left; at y = -7 rows 7 to 15 remain.
void placeAt(Placement p, int16_t& x, int16_t& y) {
    switch (p) {
        case kUnclipped:
            x = 141;
            y = 60;
            break;  // shift 5, the usual case
        case kLeftEdge:
            x = -11;
            y = 60;
            break;
        case kRightEdge:
            x = 309;
            y = 60;
            break;
        case kTopEdge:
            x = 141;
            y = -7;
            break;
    }
}

template <bool kSilhouette>
void drawRecord(benchmark::State& state, int width, Placement place) {
    Bench b;
    const auto bytes = shipRecord(width);
    // The record only points into bytes, which must therefore outlive the loop.
    const SpriteRecord sprite{bytes[0], bytes[1], bytes.data() + 2};
    int16_t x = 0, y = 0;
    placeAt(place, x, y);
    // Read after the setup, so that the mode set is not counted in the emulated time.
    const int64_t before = b.machine.now();
    for (auto _ : state) {
        if constexpr (kSilhouette)
            drawSilhouette(b.game, sprite, x, y);
        else
            drawSprite(b.game, sprite, x, y);
    }
    state.counters["emulated_us"] = benchmark::Counter(
        static_cast<double>(b.machine.now() - before) / 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_drawSprite(benchmark::State& state, int width, Placement place) {
    drawRecord<false>(state, width, place);
}
void BM_drawSilhouette(benchmark::State& state, int width, Placement place) {
    drawRecord<true>(state, width, place);
}

// Widths must stay within kMaxSolidWidth, or drawSprite returns at once and the figure means
// nothing.
BENCHMARK_CAPTURE(BM_drawSprite, w2_unclipped, 2, kUnclipped);
BENCHMARK_CAPTURE(BM_drawSprite, w2_left_edge, 2, kLeftEdge);
BENCHMARK_CAPTURE(BM_drawSprite, w2_right_edge, 2, kRightEdge);
BENCHMARK_CAPTURE(BM_drawSprite, w2_top_edge, 2, kTopEdge);
BENCHMARK_CAPTURE(BM_drawSprite, w4_unclipped, 4, kUnclipped);
BENCHMARK_CAPTURE(BM_drawSprite, w4_left_edge, 4, kLeftEdge);
BENCHMARK_CAPTURE(BM_drawSprite, w4_right_edge, 4, kRightEdge);
BENCHMARK_CAPTURE(BM_drawSprite, w4_top_edge, 4, kTopEdge);
BENCHMARK_CAPTURE(BM_drawSilhouette, w4_unclipped, 4, kUnclipped);

void BM_drawChar(benchmark::State& state) {
    Bench b;
    for (size_t i = 0; i < b.game.font.glyphs.size(); ++i)
        b.game.font.glyphs[i] = static_cast<uint8_t>(i * 37);
    b.game.font.fontColour = 15;
    const auto x = static_cast<int16_t>(state.range(0));
    const int64_t before = b.machine.now();
    uint8_t code = 0;
    // The code wraps from 255 to 0, so the calls cycle through all 256 glyphs.
    for (auto _ : state) drawChar(b.game, code++, x, 60);
    state.counters["emulated_us"] = benchmark::Counter(
        static_cast<double>(b.machine.now() - before) / 1000.0, benchmark::Counter::kAvgIterations);
}
// Column 100 lies 4 pixels into its byte and 101 lies 5; -3 starts left of the screen.
BENCHMARK(BM_drawChar)->Arg(100)->Arg(101)->Arg(-3)->ArgName("x");

}  // namespace
}  // namespace zk
