#pragma once
// What a platform gives a run: the thin outside world, one small file per host. It shows
// pictures, plays samples, turns its events into the input funnel's keys and buttons,
// reads its real clock and waits. Everything above that (when a picture goes out, how
// real time is kept, what a key means) is the kit's, the same on every platform.

#include <cstdint>
#include <span>

#include "kit/picture/scaler.h"

namespace zk {

class InputFunnel;

class Port {
  public:
    virtual ~Port() = default;

    // Shows a finished 320 x 200 picture (0xRRGGBB a pixel); changed holds the lines
    // that differ from the picture shown before.
    virtual void present(const uint32_t* picture, LineSpan changed) = 0;
    // True once after the picture must be shown again though nothing in it changed (the
    // window uncovered, resized or switched to fullscreen).
    virtual bool takeRedraw() { return false; }
    // The first picture that is not black is out: what would have held it up (a sound
    // card, gamepads) may be opened now.
    virtual void firstPictureShown() {}

    // Sound: whether samples may be queued yet (changes of the speaker wait until then),
    // whether there is anywhere to play them at all, and the queue.
    virtual bool audioReady() const { return true; }
    virtual bool hasAudio() const { return true; }
    virtual void queueAudio(std::span<const int16_t> /*samples*/) {}
    // Sound stopped (and what is queued dropped) while the game stands still, and back.
    virtual void pauseAudio(bool /*paused*/) {}

    // The platform's events since the last call, into the funnel (given once, before the
    // run): keys, buttons, and the platform's own (fullscreen, a screenshot).
    virtual void connect(InputFunnel& /*input*/) {}
    virtual void pumpEvents(int64_t /*emulatedNowNs*/) {}
    // What the platform holds of the player's input beyond the funnel (gamepad sticks,
    // changes not yet due), let go.
    virtual void forgetHeld() {}
    // How often the player has asked the game to end (closed the window) so far.
    virtual int closeRequests() const { return 0; }
    // The game is not in front (another window has the keyboard, the tab is hidden).
    virtual bool away() const { return false; }

    // The real clock, in nanoseconds.
    virtual int64_t realNowNs() = 0;
    // Waits about this long in real time; ends early on an event, whose input has then
    // been taken.
    virtual void wait(int64_t ns) = 0;
};

}  // namespace zk
