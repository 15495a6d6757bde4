#pragma once
// Where every host's input goes: keys (by their place on the keyboard) and gamepad
// buttons and sticks, through the player's bindings, become the set of PC keys the game
// holds; each new set waits for a poll a key script can name, then reaches the game as
// the scan codes of the change, and the runner's taps hear it (a recording keeps it).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "kit/input/bindings.h"
#include "kit/input/key_recording.h"

namespace zk {

class Runner;

class InputFunnel {
  public:
    explicit InputFunnel(const Bindings& bindings) : bindings_(bindings) {}

    // A key went down or up. A repeat, or a release of a key never seen pressed (held
    // while the game came to the front), changes nothing. On the press of a key bound
    // to an action of the host's own (the screenshot), that action is returned for the
    // host to carry out; it never reaches the game.
    std::optional<Action> key(KeyUsage key, bool down);
    // A gamepad input went down or up: the game actions bound to it.
    void pad(PadInput input, bool down);
    // Where input goes before the game's keys: a page the host holds open takes it all
    // (true: taken).
    void setCapture(std::function<bool(KeyUsage, bool)> key,
                    std::function<bool(PadInput, bool)> pad) {
        captureKey_ = std::move(key);
        capturePad_ = std::move(pad);
    }
    // Who carries out the host's own actions (a screenshot, the help): with one set, key()
    // hands them there instead of returning them.
    void setHostActions(std::function<void(Action)> handler) { hostActions_ = std::move(handler); }

    // Whether the funnel holds this key down.
    bool held(KeyUsage key) const { return key < held_.size() && held_[key]; }
    // Everything let go: keys released while another window had the keyboard would
    // stay down for ever.
    void releaseAll();

    // The game is being ended through its keys: from now on the player's input is not
    // passed on, and Esc is held as holdEsc says.
    void closeToPlayer() { closed_ = true; }
    void holdEsc(bool held);
    bool escHeld() const { return escHeld_; }

    // Sends the sets waiting since the last delivery, in order, when this poll is one a
    // key script can name (moment); otherwise they wait for the next such poll.
    void deliver(Runner& runner, std::optional<ScriptMoment> moment);

  private:
    void queueChange();

    const Bindings& bindings_;
    std::function<bool(KeyUsage, bool)> captureKey_;
    std::function<bool(PadInput, bool)> capturePad_;
    std::function<void(Action)> hostActions_;
    std::array<bool, 512> held_{};  // by key usage
    HeldActions actions_;
    std::vector<uint16_t> otherKeys_;  // unbound keys, as the keyboard sends them
    bool closed_ = false;
    bool escHeld_ = false;
    // Key sets waiting for a poll a replay can name, and the set the game was last told.
    std::vector<std::vector<uint16_t>> pending_;
    std::vector<uint16_t> told_;
};

}  // namespace zk
