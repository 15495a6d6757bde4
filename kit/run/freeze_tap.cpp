#include "kit/run/freeze_tap.h"

#include "kit/input/input_tap.h"
#include "kit/overlay/overlay.h"
#include "kit/picture/picture_tap.h"
#include "kit/run/port.h"
#include "kit/run/real_time.h"

namespace zk {

namespace {

// While away, how often to look whether the player is back (or a signal came).
constexpr int64_t kAwayWaitNs = 100'000'000;

}  // namespace

void FreezeTap::onPoll(Runner& runner) {
    auto holding = [this] {
        return (whenAway_ && port_.away()) || (overlay_ && overlay_->holdsGame());
    };
    if (!holding() || input_.endRequested()) return;
    // Keys let go while another window has the keyboard would stay down.
    input_.funnel().releaseAll();
    port_.forgetHeld();
    port_.pauseAudio(true);
    while (holding() && !input_.endRequested()) {
        if (overlay_) overlay_->setAway(whenAway_ && port_.away());
        if (picture_) picture_->redrawIfNeeded();  // uncovered, resized, or a page changed
        port_.wait(kAwayWaitNs);
        input_.takeAndDeliver(runner);
    }
    if (overlay_) overlay_->setAway(false);
    if (picture_) picture_->redrawIfNeeded();
    port_.pauseAudio(false);
    realTime_.restart();
}

}  // namespace zk
