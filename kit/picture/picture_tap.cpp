#include "kit/picture/picture_tap.h"

#include <algorithm>

#include "kit/overlay/overlay.h"
#include "kit/run/port.h"
#include "kit/run/real_time.h"
#include "kit/run/runner.h"

namespace zk {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kMsNs = 1'000'000;
// A wait shorter than this is not worth a wake-up.
constexpr int64_t kShortestWaitNs = 1 * kMsNs;
// Behind real time by more than this, a refresh is not shown (unless none has been for
// a while), so the game catches up sooner.
constexpr int64_t kSkipPictureBehindNs = 20 * kMsNs;
constexpr auto kLongestUnshown = 100ms;

}  // namespace

PictureTap::PictureTap(Port& port, RealTime* realTime, bool displayLocked)
    : port_(port),
      realTime_(realTime),
      displayLocked_(displayLocked),
      shown_(kPictureWidth * kPictureHeight, 0) {}

void PictureTap::onRefresh(Runner& runner) {
    Machine& machine = runner.machine();
    if (port_.takeRedraw() || (overlay_ && overlay_->takeChanged())) {
        dirty_ = true;
        unshown_ = kAllLines;
    }
    if (displayLocked_ && machine.flipsLatched() == presentedFlips_ &&
        machine.flipsWritten() != 0 && !dirty_)
        return;
    presentedFlips_ = machine.flipsLatched();
    if (const LineSpan lines = watch_.changed(machine.vga); !lines.empty()) {
        machine.vga.renderDisplayed(shown_.data());
        unshown_ = unshown_.empty() ? lines
                                    : LineSpan{std::min(unshown_.begin, lines.begin),
                                               std::max(unshown_.end, lines.end)};
        dirty_ = true;
    }
    if (!dirty_) return;
    if (realTime_ && realTime_->started()) {
        const int64_t behind = realTime_->behindNs(runner);
        if (behind > kSkipPictureBehindNs &&
            std::chrono::steady_clock::now() - lastPresent_ < kLongestUnshown)
            return;
        if (behind < -kShortestWaitNs) realTime_->waitUntilWithin(runner, kShortestWaitNs, false);
    }
    present();
}

void PictureTap::redrawIfNeeded() {
    const bool overlayChanged = overlay_ && overlay_->takeChanged();
    if (!port_.takeRedraw() && !overlayChanged) return;
    unshown_ = kAllLines;
    present();
}

void PictureTap::present() {
    bool drawn = false;
    if (overlay_ && overlay_->shows()) {
        decorated_ = shown_;
        drawn = overlay_->draw(decorated_.data());
    }
    // The overlay's lines are new whenever it is shown, and once more as it goes.
    const LineSpan lines = drawn || overlayShown_ ? kAllLines : unshown_;
    port_.present(drawn ? decorated_.data() : shown_.data(), lines);
    overlayShown_ = drawn;
    unshown_ = {};
    dirty_ = false;
    lastPresent_ = std::chrono::steady_clock::now();
    if (firstShown_) return;
    // Black until the game's first picture (the text-mode start): nothing to see yet.
    if (std::all_of(shown_.begin(), shown_.end(), [](uint32_t p) { return p == 0; })) return;
    firstShown_ = true;
    if (realTime_) realTime_->firstPictureShown();
    port_.firstPictureShown();
}

}  // namespace zk
