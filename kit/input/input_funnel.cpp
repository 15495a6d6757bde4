/*
 * Turns host key and gamepad events into successive sets of PC make codes, and sends the game the
 * scan codes of each change. key() and pad() offer an event to the capture handler first, then
 * alter the held state; queueChange() appends the resulting set to pending_ if it is new.
 * deliver() later drains that queue, moving told_ forward one set at a time.
 */
#include "kit/input/input_funnel.h"

#include <algorithm>

#include "kit/input/key_script.h"
#include "kit/input/scan_codes.h"
#include "kit/run/runner.h"

namespace zk {

namespace {

constexpr uint16_t kEscCode = 0x0001;

void addOnce(std::vector<uint16_t>& set, uint16_t code) {
    if (std::find(set.begin(), set.end(), code) == set.end()) set.push_back(code);
}

}  // namespace

std::optional<Action> InputFunnel::key(KeyUsage key, bool down) {
    if (closed_ || key >= held_.size()) return std::nullopt;
    // Runs before held_ is touched: a press the capture takes is not recorded, so its release, if
    // it comes after the capture has ended, counts as no change.
    if (captureKey_ && captureKey_(key, down)) return std::nullopt;
    if (down == held_[key]) return std::nullopt;
    held_[key] = down;
    if (const std::optional<Action> action = bindings_.actionOfKey(key)) {
        if (static_cast<size_t>(*action) >= kGameActionCount) {
            if (!down) return std::nullopt;
            if (!hostActions_) return action;
            hostActions_(*action);
            return std::nullopt;
        }
        if (down ? actions_.press(*action) : actions_.release(*action)) queueChange();
        return std::nullopt;
    }
    // Any other key goes to the game as itself ("press any key"), except that a key the
    // game would take for one of its own keys comes only from the bindings.
    const ScanCode code = scanCodeOf(key);
    if (code.code == 0) return std::nullopt;
    const auto keyCode = static_cast<uint16_t>((code.extended ? kExtendedKey : 0) | code.code);
    if (isGameKeyCode(keyCode)) return std::nullopt;
    if (down)
        addOnce(otherKeys_, keyCode);
    else
        otherKeys_.erase(std::remove(otherKeys_.begin(), otherKeys_.end(), keyCode),
                         otherKeys_.end());
    queueChange();
    return std::nullopt;
}

void InputFunnel::pad(PadInput input, bool down) {
    if (closed_) return;
    if (capturePad_ && capturePad_(input, down)) return;
    bool changed = false;
    for (Action action : bindings_.actionsOfPad(input)) {
        if (static_cast<size_t>(action) >= kGameActionCount) continue;
        // One input may drive several actions; their changes are gathered so that they land in one
        // set.
        changed |= down ? actions_.press(action) : actions_.release(action);
    }
    if (changed) queueChange();
}

void InputFunnel::releaseAll() {
    held_.fill(false);
    actions_.clear();
    otherKeys_.clear();
    queueChange();
}

// Esc is kept apart from actions_, so releaseAll() does not let it go.
void InputFunnel::holdEsc(bool held) {
    escHeld_ = held;
    queueChange();
}

void InputFunnel::queueChange() {
    std::vector<uint16_t> want = actions_.heldCodes();
    for (uint16_t code : otherKeys_) addOnce(want, code);
    if (escHeld_) addOnce(want, kEscCode);
    std::sort(want.begin(), want.end());
    // Compared with the newest waiting set rather than told_, so a quick tap survives: from
    // nothing held, Space down and up between two deliveries queues {0x39} and then {}, and the
    // game hears both.
    const std::vector<uint16_t>& last = pending_.empty() ? told_ : pending_.back();
    if (want != last) pending_.push_back(std::move(want));
}

void InputFunnel::deliver(Runner& runner, std::optional<ScriptMoment> moment) {
    if (!moment || pending_.empty()) return;
    for (std::vector<uint16_t>& next : pending_) {
        // The codes are worked out from told_ and the runner reads next, so the move has to come
        // last.
        for (uint8_t code : scanCodesForChange(told_, next))
            runner.machine().keyboard.pushScanCode(code);
        runner.keysDelivered(*moment, next);
        told_ = std::move(next);
    }
    pending_.clear();
}

}  // namespace zk
