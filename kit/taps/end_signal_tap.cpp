/*
 * Turns an ending signal into an EndRequest at a poll, or holds the run inside its poll until such
 * a signal is pending.
 */
#include "kit/taps/end_signal_tap.h"

#include <chrono>
#include <thread>

#include "game/flow/program.h"
#include "game/state/game.h"
#include "kit/run/end_signals.h"
#include "kit/run/runner.h"
#include "kit/taps/trace_tap.h"

namespace zk {

void EndSignalTap::onPoll(Runner& runner) {
    // Tested last, so no signal is taken before there is a game or while one is ending.
    if (runner.game() && !runner.game()->ending && takeEndSignal()) throw EndRequest{};
}

void HoldTap::onPoll(Runner& runner) {
    const Game* game = runner.game();
    if (!shown_ || !game || game->ending || game->screen != screen_) return;
    if (trace_) trace_->flush();
    while (!endSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void HoldTap::onFlip(Runner& runner) {
    shown_ = runner.game() && runner.game()->screen == screen_;
}

}  // namespace zk
