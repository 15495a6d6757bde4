#pragma once
// Where every host's input goes: keys (by their place on the keyboard) and gamepad
// buttons and sticks, through the player's bindings, become the set of PC keys the game
// holds; each new set waits for a poll a key script can name, then reaches the game as
// the scan codes of the change, and the runner's taps hear it (a recording keeps it).

#include <array>
#include <cstdint>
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
