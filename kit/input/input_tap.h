#pragma once
// The player's input, every poll: the port's events through the funnel to the game, and
// the end of the game when the player (or a signal) asks for it, through the game's own
// keys: Esc is held, so every screen quits the regular way (the machine restored, "best"
// written); when a screen does not take it, the game is ended from outside, still the
// regular way, and as a last resort stopped.

#include <chrono>
#include <cstdint>

#include "kit/input/input_funnel.h"
#include "kit/run/port.h"
#include "kit/run/tap.h"

namespace zk {

class InputTap final : public Tap {
  public:
    InputTap(Port& port, const Bindings& bindings);

    void onPoll(Runner& runner) override;

    InputFunnel& funnel() { return funnel_; }
    // The game is being ended, or the player or a signal has just asked for it.
    bool endRequested() const;
    // The port's events and the waiting keys, now (after a wait inside a poll).
    void takeAndDeliver(Runner& runner);

  private:
    void request(Runner& runner);
    void holdEsc(int64_t now);

    Port& port_;
    InputFunnel funnel_;
    int requests_ = 0;
    int closesSeen_ = 0;
    std::chrono::steady_clock::time_point requestedAt_{};
    int64_t requestedEmulated_ = 0;
    int64_t nextEscAt_ = 0;
};

}  // namespace zk
