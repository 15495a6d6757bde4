// What the autopilot's search costs: one frame of play on a search thread's own machine,
// and the copy of a mission's state that every tried future starts from. Frames per
// second here, times the cores, is the search's budget.

#include <benchmark/benchmark.h>

#include "tools/autopilot/mission_runner.h"

namespace zk {
namespace {

using autopilot::FrameKind;
using autopilot::MissionRunner;
using autopilot::PlayState;

// Mission 10 is the busiest map; the course turns through all eight directions so that
// targets fall, turrets fire and enemies fly, and starts again from the mission's start
// every 600 frames.
void AutopilotFrame(benchmark::State& state) {
    const PlayState start = autopilot::captureMissionStart(ZANDORK_BENCH_DATA, 10);
    MissionRunner runner(ZANDORK_BENCH_DATA, 10, FrameKind::Play);
    runner.load(start);
    constexpr uint8_t kTurns[] = {0x11, 0x15, 0x14, 0x16, 0x12, 0x1A, 0x18, 0x19};
    int frame = 0;
    for (auto _ : state) {
        runner.step(kTurns[(frame / 23) % 8]);
        if (++frame == 600) {
            state.PauseTiming();
            runner.load(start);
            frame = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(AutopilotFrame);

void AutopilotSaveAndRestore(benchmark::State& state) {
    MissionRunner runner(ZANDORK_BENCH_DATA, 10, FrameKind::Play);
    for (auto _ : state) {
        PlayState s = runner.save();
        runner.load(s);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(AutopilotSaveAndRestore);

}  // namespace
}  // namespace zk
