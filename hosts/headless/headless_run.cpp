/*
 * Builds the list of taps that the options ask for and hands it to a runner. The constructor fixes
 * the order in taps_, and addTo passes the taps on in that same order. taps_ owns them, while
 * keys_ and replay_ are plain pointers into it for the accessors. The machine's settings are made
 * separately, from the same options.
 */
#include "hosts/headless/headless_run.h"

#include "kit/run/pacing.h"
#include "kit/taps/demo_out_tap.h"
#include "kit/taps/end_signal_tap.h"
#include "kit/taps/kept_run_tap.h"
#include "kit/taps/pace_report_tap.h"
#include "kit/taps/screenshot_tap.h"
#include "kit/taps/trace_tap.h"
#include "kit/taps/wav_tap.h"

namespace zk {

HeadlessRun::HeadlessRun(const HeadlessOptions& options, std::vector<ScriptEvent> script) {
    TraceTap* trace = nullptr;
    if (!options.tracePath.empty()) {
        auto tap = std::make_unique<TraceTap>(options.tracePath, options.traceDetail,
                                              options.traceEachFlip);
        // Taken before the move: moving the unique_ptr leaves the tap at its address, so the
        // replay and hold taps can be given this pointer. It stays null without a trace path.
        trace = tap.get();
        taps_.push_back(std::move(tap));
    }
    if (!options.replayPath.empty()) {
        auto tap = std::make_unique<ReplayTap>(options.replayPath, trace);
        replay_ = tap.get();
        // Read before any output is opened: a recording that cannot be read is the first
        // thing said.
        taps_.insert(taps_.begin(), std::move(tap));
    }
    if (options.startMission != 0)
        taps_.push_back(std::make_unique<OneMissionTap>(options.startMission));
    if (!options.holdScreen.empty())
        taps_.push_back(std::make_unique<HoldTap>(options.holdScreen, trace));
    taps_.push_back(std::make_unique<EndSignalTap>());
    // A game played from keys (a window's recording) keeps the runs of its best times as
    // the window did; a replayed recording is no game of the player's.
    if (options.replayPath.empty()) taps_.push_back(std::make_unique<KeptRunTap>());
    if (!options.wavPath.empty()) taps_.push_back(std::make_unique<WavTap>(options.wavPath));
    // Added whatever the options say, even for an empty script, because keys() dereferences keys_
    // without a check.
    auto keys = std::make_unique<KeyScriptTap>(std::move(script));
    keys_ = keys.get();
    taps_.push_back(std::move(keys));
    if (options.paceReport) taps_.push_back(std::make_unique<PaceReportTap>());
    ScreenshotTap* shots = nullptr;
    if (!options.shots.empty() || !options.timedShots.empty()) {
        auto tap =
            std::make_unique<ScreenshotTap>(options.shots, options.timedShots, options.writeShot);
        shots = tap.get();
        taps_.push_back(std::move(tap));
    }
    // Zero counts as a limit; a negative value, such as the default -1, adds no tap. shots is null
    // when no screenshot was asked for.
    if (options.maxFlips >= 0)
        taps_.push_back(std::make_unique<FlipLimitTap>(options.maxFlips, shots));
    if (!options.demoOutPath.empty())
        taps_.push_back(std::make_unique<DemoOutTap>(options.demoOutPath));
}

HeadlessRun::~HeadlessRun() = default;

// The runner gets references and ownership stays here, so this object must outlive the runner's
// use of them.
void HeadlessRun::addTo(Runner& runner) {
    for (auto& tap : taps_) runner.add(*tap);
}

std::string HeadlessRun::replayOutcome() const {
    return replay_ ? replay_->outcome() : std::string();
}

MachineConfig headlessMachine(const HeadlessOptions& options) {
    MachineConfig config;
    config.ega = options.ega;
    config.directory = options.dataDirectory;
    paceMachine(config, options.fps);
    return config;
}

}  // namespace zk
