#include "kit/run/freeze_tap.h"

#include "kit/input/input_tap.h"
#include "kit/picture/picture_tap.h"
#include "kit/run/port.h"
#include "kit/run/real_time.h"

namespace zk {

namespace {

// While away, how often to look whether the player is back (or a signal came).
constexpr int64_t kAwayWaitNs = 100'000'000;

}  // namespace

void FreezeTap::onPoll(Runner&) {
    if (!port_.away() || input_.endRequested()) return;
    // Keys let go while another window has the keyboard would stay down.
    input_.funnel().releaseAll();
    port_.forgetHeld();
    port_.pauseAudio(true);
    while (port_.away() && !input_.endRequested()) {
        port_.wait(kAwayWaitNs);
        if (picture_) picture_->redrawIfNeeded();  // uncovered or resized meanwhile
    }
    port_.pauseAudio(false);
    realTime_.restart();
}

}  // namespace zk
