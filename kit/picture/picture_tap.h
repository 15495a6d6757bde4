#pragma once
// The displayed page to the port, at the refreshes where what it shows changed: the
// RGB picture is made only then, and only its changed lines go out. Paced by real time,
// a picture waits for its own moment (an even pace, and the keys pressed meanwhile reach
// the page after it), and one far behind real time is left out so the game catches up.

#include <chrono>
#include <cstdint>
#include <vector>

#include "kit/picture/page_watch.h"
#include "kit/run/tap.h"

namespace zk {

class Overlay;
class Port;
class RealTime;

class PictureTap final : public Tap {
  public:
    // displayLocked: the pace is the monitor's (vsync holds each present to a refresh),
    // so a picture goes out once a page, plus what a screen changes without flipping.
    // realTime: null when the run keeps none.
    PictureTap(Port& port, RealTime* realTime, bool displayLocked);

    // The port's own words over the picture (may be null).
    void setOverlay(Overlay* overlay) { overlay_ = overlay; }

    void onRefresh(Runner& runner) override;
    // While the game stands still: the picture again, when the port needs it.
    void redrawIfNeeded();

  private:
    void present();

    Port& port_;
    RealTime* realTime_;
    Overlay* overlay_ = nullptr;
    std::vector<uint32_t> decorated_;  // the picture with the overlay drawn over it
    bool overlayShown_ = false;
    bool displayLocked_;
    std::vector<uint32_t> shown_;
    PageWatch watch_;
    LineSpan unshown_ = kAllLines;  // source lines changed since the last picture went out
    bool dirty_ = true;
    bool firstShown_ = false;
    uint64_t presentedFlips_ = 0;
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace zk
