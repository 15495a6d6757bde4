#pragma once
// Keys from a key script (the headless runner's --input, a window's recording): each
// change at its flip and milliseconds, the end requests where the script has them. With
// nobody at the keys, a run whose emulated time goes on far past its last flip with no
// key change to come has run away, and is stopped with a message.

#include <cstdint>
#include <deque>
#include <vector>

#include "kit/input/key_script.h"
#include "kit/run/tap.h"

namespace zk {

inline constexpr int64_t kRunawayNs = 60'000'000'000;

class KeyScriptTap final : public Tap {
  public:
    explicit KeyScriptTap(std::vector<ScriptEvent> script);

    void onPoll(Runner& runner) override;
    void onFlip(Runner& runner) override;

    // How many flip times are held: a few however long the run (for a test).
    size_t keptFlipTimes() const { return flipTimes_.size(); }

  private:
    bool changePending(int flips) const;
    int64_t flipTime(int flip) const;
    void deliverDue(Runner& runner);

    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    std::vector<KeyCode> held_;
    // Flip n happened at flipTimes_[n - firstKeptFlip_]; the last flip's is always kept.
    std::deque<int64_t> flipTimes_{0};
    int firstKeptFlip_ = 0;
    int64_t lastKeyChangeNs_ = 0;
};

}  // namespace zk
