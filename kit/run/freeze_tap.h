#pragma once
// While the game is not in front (another window has the keyboard, the tab is hidden),
// it stands still: emulated time stops, the keys are let go, the sound pauses; when the
// player is back it goes on from where it stopped, without catching up.

#include "kit/run/tap.h"

namespace zk {

class InputTap;
class PictureTap;
class Port;
class RealTime;

class FreezeTap final : public Tap {
  public:
    FreezeTap(Port& port, InputTap& input, RealTime& realTime, PictureTap* picture)
        : port_(port), input_(input), realTime_(realTime), picture_(picture) {}
    void onPoll(Runner& runner) override;

  private:
    Port& port_;
    InputTap& input_;
    RealTime& realTime_;
    PictureTap* picture_;
};

}  // namespace zk
