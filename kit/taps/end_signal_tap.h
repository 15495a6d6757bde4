#pragma once
// Ending signals (Ctrl+C, kill) end the game the regular way, once, from whatever screen
// it is on: the machine restored and "best" written. For runs with nobody at the keys;
// the window asks through the keys instead (kit/input/end_request.h).

#include <string>

#include "kit/run/tap.h"

namespace zk {

class TraceTap;

class EndSignalTap final : public Tap {
  public:
    void onPoll(Runner& runner) override;
};

// --hold: the run stands still on a screen, once shown, until a signal ends it. A run
// with no real time keeps none: by the time a signal meant for this screen came, it
// would be screens further on and its trace far longer. So it waits here, in the state
// its trace shows last, for as long as the signal takes.
class HoldTap final : public Tap {
  public:
    // trace: flushed before the wait, since whoever waits for this screen reads it there.
    HoldTap(std::string screen, TraceTap* trace) : screen_(std::move(screen)), trace_(trace) {}
    void onPoll(Runner& runner) override;
    void onFlip(Runner& runner) override;

  private:
    std::string screen_;
    TraceTap* trace_;
    bool shown_ = false;  // the last flip showed a page of the screen
};

}  // namespace zk
