#pragma once
// While the game is not in front (another window has the keyboard, the tab is hidden),
// or while a page of the port's own is open over it (help, options), it stands still:
// emulated time stops, the keys are let go, the sound pauses; when the player is back
// it goes on from where it stopped, without catching up.

#include "kit/run/tap.h"

namespace zk {

class InputTap;
class Overlay;
class PictureTap;
class Port;
class RealTime;

class FreezeTap final : public Tap {
  public:
    // whenAway: whether being away stands the game still (a setting, read at every poll).
    FreezeTap(Port& port, InputTap& input, RealTime& realTime, PictureTap* picture,
              Overlay* overlay, const bool& whenAway)
        : port_(port),
          input_(input),
          realTime_(realTime),
          picture_(picture),
          overlay_(overlay),
          whenAway_(whenAway) {}
    void onPoll(Runner& runner) override;

  private:
    Port& port_;
    InputTap& input_;
    RealTime& realTime_;
    PictureTap* picture_;
    Overlay* overlay_;
    const bool& whenAway_;
};

}  // namespace zk
