#include "kit/input/input_tap.h"

#include "game/flow/program.h"
#include "game/state/game.h"
#include "kit/run/end_signals.h"
#include "kit/run/runner.h"

namespace zk {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kMsNs = 1'000'000;
// Esc is held, and let go and pressed again at this interval so that a screen that
// cleared its keys sees it again.
constexpr int64_t kEscRepeatNs = 100 * kMsNs;
// A screen that waits for every key to be let go (the pause panel) would wait for ever
// on a held Esc, so after this long Esc is let go briefly once in every such period.
constexpr int64_t kEscCycleNs = 1000 * kMsNs;
constexpr int64_t kEscReleaseNs = 100 * kMsNs;
// When the game has not ended this long after the request, it is ended regardless.
constexpr auto kEscGraceTime = 1s;
constexpr auto kEndGraceTime = 5s;

}  // namespace

InputTap::InputTap(Port& port, const Bindings& bindings) : port_(port), funnel_(bindings) {
    port_.connect(funnel_);
}

void InputTap::takeAndDeliver(Runner& runner) {
    port_.pumpEvents(runner.machine().now());
    funnel_.deliver(runner, runner.moment());
}

bool InputTap::endRequested() const {
    return requests_ > 0 || port_.closeRequests() > closesSeen_ || endSignalPending();
}

void InputTap::request(Runner& runner) {
    if (++requests_ > 1) return;
    requestedAt_ = std::chrono::steady_clock::now();
    requestedEmulated_ = runner.machine().now();
    funnel_.releaseAll();
    port_.forgetHeld();
    funnel_.closeToPlayer();
}

void InputTap::onPoll(Runner& runner) {
    port_.pumpEvents(runner.machine().now());
    if (takeEndSignal()) request(runner);
    for (; closesSeen_ < port_.closeRequests(); ++closesSeen_) request(runner);
    const std::optional<ScriptMoment> moment = runner.moment();
    if (requests_ > 0) {
        const auto waited = std::chrono::steady_clock::now() - requestedAt_;
        const Game* game = runner.game();
        // Esc quits from every screen but the results of a won mission, which wait for
        // Enter. When it has not taken, or the player asks again, the game is ended from
        // here, still the regular way: the best times are written. Only at a poll that
        // a recording can name, so that its replay ends at the same moment.
        if (moment && game && !game->ending && (requests_ > 1 || waited > kEscGraceTime)) {
            runner.endAsked(*moment, EndKind::Requested);
            throw EndRequest{};
        }
        // The last resort, when the game does not end even so.
        if (moment && (requests_ > 1 || waited > kEndGraceTime)) {
            runner.endAsked(*moment, EndKind::Forced);
            throw ProgramExit{kForcedEndExitCode};
        }
        holdEsc(runner.machine().now());
    }
    funnel_.deliver(runner, moment);
}

void InputTap::holdEsc(int64_t now) {
    // The game ends as if the player held Esc: every screen takes that as quit.
    const int64_t since = now - requestedEmulated_;
    const bool down = since < kEscCycleNs || since % kEscCycleNs >= kEscReleaseNs;
    if (down && (!funnel_.escHeld() || now >= nextEscAt_)) {
        // Let go for a moment first, so the press is a new one.
        if (funnel_.escHeld()) funnel_.holdEsc(false);
        funnel_.holdEsc(true);
        nextEscAt_ = now + kEscRepeatNs;
    } else if (!down && funnel_.escHeld()) {
        funnel_.holdEsc(false);
    }
}

}  // namespace zk
