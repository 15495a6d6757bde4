// Whole games on the headless host, unpaced, as CI plays them: every mission's recording
// replayed from the title on, and the title with the demo after it. Reports page flips
// (frames) per second of host time over all of them, the figure that decides how long
// a replay check, a soak or a bug report's run takes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "hosts/headless/headless_run.h"
#include "kit/run/pacing.h"
#include "machine/machine.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

// The recordings live with the sources, next to this directory.
fs::path recordingsDirectory() {
    return fs::path(__FILE__).parent_path().parent_path() / "assets" / "recordings";
}

// A copy of the built data for the runs to play on: a game may write its "best".
class DataCopy {
  public:
    DataCopy() : path_(fs::temp_directory_path() / "zandork-play-bench") {
        fs::remove_all(path_);
        fs::copy(ZANDORK_BENCH_DATA, path_, fs::copy_options::recursive);
    }
    ~DataCopy() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    DataCopy(const DataCopy&) = delete;
    DataCopy& operator=(const DataCopy&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Keeps the line a replay prints at its end out of the benchmark's report.
class QuietStandardOutput {
  public:
    QuietStandardOutput() : saved_(std::cout.rdbuf(nullptr)) {}
    ~QuietStandardOutput() { std::cout.rdbuf(saved_); }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

  private:
    std::streambuf* saved_;
};

// Plays one run to its end and gives the flips it made.
int play(const HeadlessOptions& options) {
    const QuietStandardOutput quiet;
    Runner runner(headlessMachine(options));
    runner.machine().dos.output = [](const std::string&) {};
    HeadlessRun taps(options, {});
    taps.addTo(runner);
    std::string error;
    if (!runner.open(&error)) return -1;
    // A replay ends with its mission, the demo at its flip limit.
    (void)runner.run(options.gameArgs);
    (void)runner.finish();
    return runner.flips();
}

std::vector<HeadlessOptions> runs(const fs::path& data, int demoFlips) {
    std::vector<HeadlessOptions> all;
    HeadlessOptions base;
    base.dataDirectory = data.string();
    base.fps = 0;
    for (int n = 1; n <= 10; ++n) {
        HeadlessOptions o = base;
        o.startMission = n;
        o.replayPath = (recordingsDirectory() / ("mission" + std::to_string(n) + ".rec")).string();
        all.push_back(o);
    }
    HeadlessOptions demo = base;
    demo.maxFlips = demoFlips;  // the title's wait, then the whole demo
    all.push_back(demo);
    return all;
}

void PlayReplaysAndDemo(benchmark::State& state) {
    if (!fs::exists(recordingsDirectory() / "mission1.rec")) {
        state.SkipWithError("the mission recordings are not where the sources are");
        return;
    }
    DataCopy data;
    const auto demoFlips = static_cast<int>(fs::file_size(data.path() / "demo")) + 400;
    const std::vector<HeadlessOptions> all = runs(data.path(), demoFlips);
    int64_t flips = 0;
    for (auto _ : state) {
        for (const HeadlessOptions& o : all) {
            const int made = play(o);
            if (made < 0) {
                state.SkipWithError("a run could not start");
                return;
            }
            flips += made;
        }
    }
    state.counters["frames"] = static_cast<double>(flips) / static_cast<double>(state.iterations());
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(flips), benchmark::Counter::kIsRate);
}
BENCHMARK(PlayReplaysAndDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo alone (title, attract mode, the text of its panels), which has the most
// glyphs and retrace waits of all the runs.
void PlayDemo(benchmark::State& state) {
    DataCopy data;
    HeadlessOptions demo;
    demo.dataDirectory = data.path().string();
    demo.fps = 0;
    demo.maxFlips = static_cast<int>(fs::file_size(data.path() / "demo")) + 400;
    int64_t flips = 0;
    for (auto _ : state) flips += play(demo);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(flips), benchmark::Counter::kIsRate);
}
BENCHMARK(PlayDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zk
