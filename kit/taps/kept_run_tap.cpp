#include "kit/taps/kept_run_tap.h"

#include "files/printable.h"
#include "game/state/game.h"
#include "kit/run/end_signals.h"
#include "kit/run/runner.h"
#include "kit/runs/run_data.h"
#include "kit/runs/run_store.h"

namespace zk {

KeptRunTap::KeptRunTap(std::function<void(const Run&)> kept) : kept_(std::move(kept)) {}

void KeptRunTap::onMissionStart(Runner& runner) {
    capture_.start(*runner.game());
}

void KeptRunTap::onPlayFrame(Runner& runner, uint8_t control) {
    capture_.frame(*runner.game(), control);
}

void KeptRunTap::onMissionEnd(Runner& runner) {
    const Game& game = *runner.game();
    std::optional<Run> run = capture_.end(game);
    // The results screen that follows sets a best time when this one is lower: a win
    // that does not beat the best, or a game that keeps no best times, keeps no run.
    const Counters& c = game.counters;
    if (!run || !game.bestTimesLoaded || c.timePoints >= c.bestTimes[c.mission]) return;
    const std::filesystem::path directory = runner.machine().dos.directory();
    std::string error;
    const auto data = hashRunData(directory, run->mission, &error);
    if (!data) {
        runner.say(error + "; this flight's run is not kept");
        return;
    }
    run->data = *data;
    LockWait wait;
    wait.stopWaiting = endSignalPending;
    const std::string shown = text::printable(directory.string(), text::kShownNameBytes);
    wait.tell = [&runner, &shown](const std::string& what) { runner.say(shown + ": " + what); };
    const RunKeeping kept = keepRun(directory, *run, wait);
    if (!kept.warning.empty()) runner.say(kept.warning);
    if (kept.outcome == RunKeeping::Outcome::NotKept) runner.say(kept.fault);
    if (kept.outcome == RunKeeping::Outcome::Kept && kept_) kept_(*run);
}

}  // namespace zk
