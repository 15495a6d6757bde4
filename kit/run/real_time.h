#pragma once
// Real time kept in step with the machine's clock, for the hosts a player watches: when
// emulated time runs ahead, the run waits (and the player's keys that come meanwhile
// reach the game at once); when it falls far behind (a stall: the window dragged, a busy
// tab), it goes on from where it is rather than rush through the missed time.

#include <cstdint>

#include "kit/run/tap.h"

namespace zk {

class InputTap;
class Port;

struct RealTimeRules {
    // False: never waits for real time (a test run), only lets the platform breathe.
    bool paced = true;
    // Emulated time is kept this far behind real time (the page: events stamped since the
    // last yield still lie ahead of the game, so each lands at its own moment).
    int64_t lagNs = 0;
    // Ahead of real time by at least this much, the run waits until it is ahead by less
    // than withinNs.
    int64_t waitAheadNs = 1;
    int64_t withinNs = 1'000'000;
    // Behind by more than this, the run gives up catching up.
    int64_t giveUpNs = 250'000'000;
    // Not 0: the platform gets the thread at least this often, even while the game is
    // behind (a page must draw).
    int64_t longestBusyNs = 0;
    // Not 0: the start-up before the first picture goes as fast as it can, up to this
    // much emulated time (what could not be seen is not waited for).
    int64_t unpacedStartNs = 0;
};

class RealTime final : public Tap {
  public:
    // input: whose keys are taken during a wait (may be null).
    RealTime(Port& port, RealTimeRules rules, InputTap* input);

    void onPoll(Runner& runner) override;

    // How far real time is ahead of emulated time (negative: the game runs ahead).
    int64_t behindNs(const Runner& runner) const;
    bool started() const { return started_; }
    // Waits until the game is ahead of real time by less than withinNs, or an end is
    // asked; with deliver, the keys that come meanwhile reach the game at once.
    void waitUntilWithin(Runner& runner, int64_t withinNs, bool deliver);
    // Real time is kept anew from the next poll on (after the game stood still).
    void restart() { started_ = false; }
    // The first picture is out: from here on every moment is paced.
    void firstPictureShown();
    // The emulated moment of a real one, as the clocks stand now.
    int64_t emulatedAt(int64_t realNs) const;

  private:
    Port& port_;
    RealTimeRules rules_;
    InputTap* input_;
    bool pictureShown_ = false;
    bool started_ = false;
    int64_t realOrigin_ = 0;
    int64_t emulatedOrigin_ = 0;
    int64_t lastWait_ = 0;
};

}  // namespace zk
