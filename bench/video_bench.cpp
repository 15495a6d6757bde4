// What one frame's video work costs on this machine: the latched background copy and
// turning the displayed page into the host's RGB image.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/display/video.h"
#include "game/state/game.h"
#include "machine/machine.h"

namespace {

struct Bench {
    Bench() : machine(std::make_unique<zk::Machine>()), game(std::make_unique<zk::Game>(*machine)) {
        machine->biosSetMode(0x0D);
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 65536; ++i)
                machine->vga.pokePlane(p, static_cast<uint16_t>(i),
                                       static_cast<uint8_t>(i * 13 + p));
    }
    // Declared before game, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    std::unique_ptr<zk::Machine> machine;
    std::unique_ptr<zk::Game> game;
};

void BM_CopyBackground(benchmark::State& state) {
    Bench b;
    b.game->display.drawPage = 8000;
    for (auto _ : state) {
        zk::copyBackground(*b.game, 40000);
        // The copy's result is never read here, so this makes the compiler treat the written
        // memory as observed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBackground)->Unit(benchmark::kMicrosecond);

void BM_RenderDisplayedPage(benchmark::State& state) {
    Bench b;
    // One 32-bit pixel for each of the 320 x 200 in mode 0Dh, allocated outside the timed loop.
    std::vector<uint32_t> rgb(64000);
    for (auto _ : state) {
        b.machine->vga.renderDisplayed(rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_RenderDisplayedPage)->Unit(benchmark::kMicrosecond);

}  // namespace
