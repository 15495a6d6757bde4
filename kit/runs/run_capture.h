#pragma once
// A mission's run taken down as it is played: the state it started from, the byte of
// each frame (see runControl), and at its end the run when it was won.

#include <cstdint>
#include <optional>

#include "kit/runs/run_file.h"

namespace zk {

struct Game;

class RunCapture {
  public:
    // At a mission's start, before its first frame.
    void start(const Game& game);
    // Once the frame has read its ControlByte and moved the ship: first is what it read.
    void frame(const Game& game, uint8_t first);
    // At the mission's end: the run (without its data fingerprints) when it was won.
    std::optional<Run> end(const Game& game);
    bool playing() const { return playing_; }

  private:
    bool playing_ = false;
    Run run_;
};

// The byte a run keeps for a frame of play: first, the byte the frame first read, as far
// as the arrows and fire go (Pause and Quit change nothing of play and are left out).
// A fire key pressed or let go while the ship was drawn reaches the gun in the same
// frame without being in first: fired (the gun fired this frame), reloaded (it was
// ready) and now (the byte once the ship has moved) say which way the fire bit must
// read for the gun to do in a replay what it did.
uint8_t runControl(uint8_t first, uint8_t now, bool fired, bool reloaded);

}  // namespace zk
