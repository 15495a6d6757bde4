#include "kit/taps/key_script_tap.h"

#include <algorithm>

#include "game/flow/program.h"
#include "game/state/game.h"
#include "kit/run/runner.h"

namespace zk {

KeyScriptTap::KeyScriptTap(std::vector<ScriptEvent> script) : script_(std::move(script)) {}

int64_t KeyScriptTap::flipTime(int flip) const {
    return flipTimes_[static_cast<size_t>(flip - firstKeptFlip_)];
}

bool KeyScriptTap::changePending(int flips) const {
    // A change tied to a flip still to come cannot arrive while no flip happens.
    return next_ < script_.size() && script_[next_].flip <= flips;
}

void KeyScriptTap::deliverDue(Runner& runner) {
    Machine& machine = runner.machine();
    while (changePending(runner.flips())) {
        const ScriptEvent& e = script_[next_];
        const int64_t due = flipTime(e.flip) + e.afterMs * 1'000'000;
        if (machine.now() < due) break;
        if (e.action == ScriptAction::ForcedEnd) throw ProgramExit{kForcedEndExitCode};
        if (e.action == ScriptAction::End) {
            // The window asks only while the game is not on its way out already.
            ++next_;
            if (runner.game() && !runner.game()->ending) throw EndRequest{};
            continue;
        }
        for (uint8_t code : scanCodesForChange(held_, e.keys)) machine.keyboard.pushScanCode(code);
        held_ = e.keys;
        lastKeyChangeNs_ = machine.now();
        ++next_;
    }
}

void KeyScriptTap::onPoll(Runner& runner) {
    deliverDue(runner);
    // A key just sent deserves the same time to be acted on as a flip just shown: a
    // screen that waits for a key without flipping is not a runaway.
    const int64_t lastActivity = std::max(flipTimes_.back(), lastKeyChangeNs_);
    if (runner.machine().now() - lastActivity > kRunawayNs && !changePending(runner.flips()))
        throw RunStop{3, "no page flip for 60 s of emulated time and no key pending; stopping"};
}

void KeyScriptTap::onFlip(Runner& runner) {
    const int flips = runner.flips();
    flipTimes_.push_back(runner.machine().now());
    // Only the flips a key change still to come can name are kept: the next change's
    // and those after it. A long run holds a few times, not one per flip.
    const int oldestNeeded = std::min(flips, next_ < script_.size() ? script_[next_].flip : flips);
    while (firstKeptFlip_ < oldestNeeded) {
        flipTimes_.pop_front();
        ++firstKeptFlip_;
    }
}

}  // namespace zk
