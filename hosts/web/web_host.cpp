#include "hosts/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/flow/startup.h"
#include "hosts/headless/headless_host.h"
#include "hosts/web/browser_inputs.h"
#include "hosts/web/web_bridge.h"
#include "kit/input/key_script.h"
#include "kit/input/scan_codes.h"
#include "kit/run/text.h"
#include "machine/machine.h"

namespace zk::web {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int64_t kMsNs = 1'000'000;

// Emulated time runs this far behind the page's clock. An event is stamped when it
// happens and handed over at the next yield; running behind by more than the longest
// stretch between two yields keeps every stamp ahead of the game, so each change lands
// at its own moment (a press and its release inside one frame both count). It is about
// what the sound queue adds anyway, so picture, sound and keys stay together.
constexpr double kBehindPageMs = 25;
// A stall (a busy tab, a slow machine): the game goes on from where it is rather than
// rushing through the missed time.
constexpr double kGiveUpCatchingUpMs = 250;
// Running unpaced (test runs), the browser still gets the thread this often.
constexpr double kUnpacedSliceMs = 30;
// While the tab is hidden, how often to look whether it is back.
constexpr int kHiddenWaitMs = 100;

void addOnce(std::vector<uint16_t>& set, uint16_t code) {
    if (std::find(set.begin(), set.end(), code) == set.end()) set.push_back(code);
}

}  // namespace

std::string bestTimesText(const std::array<uint16_t, 11>& times) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : encodeBestTimes(times)) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::optional<std::array<uint16_t, 11>> bestTimesFromText(std::string_view text) {
    if (text.size() != 2 * kBestBytes) return std::nullopt;
    std::array<uint8_t, kBestBytes> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!text::parseNumber(text.substr(2 * i, 2), bytes[i], 16)) return std::nullopt;
    }
    return parseBestTimes(bytes);
}

WebHost::WebHost(WebHostOptions options)
    : options_(std::move(options)),
      frame_(kWidth * kHeight, 0),
      rgba_(kWidth * kHeight * 4, 255),
      shown_(kWidth * kHeight, 0) {
    std::sort(options_.shotFlips.begin(), options_.shotFlips.end());
}

void WebHost::attachGame(Game* game) {
    game_ = game;
}

// --- the picture -----------------------------------------------------------------

void WebHost::onRefresh(Machine& machine) {
    if (options_.follower) options_.follower->onRefresh(machine);
    machine.vga.renderDisplayed(frame_.data());
    const bool shotDue = !options_.shotFlips.empty() && options_.shotFlips.front() <= flips_;
    if (shownOnce_ && frame_ == shown_ && !shotDue) return;
    shown_.swap(frame_);
    shownOnce_ = true;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const uint32_t p = shown_[i];
        rgba_[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba_[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba_[4 * i + 2] = static_cast<uint8_t>(p);
    }
    // The picture after flip N is the one the first refresh after it shows, as the
    // headless runner takes it.
    while (!options_.shotFlips.empty() && options_.shotFlips.front() <= flips_) {
        testShot(options_.shotFlips.front(), rgba_.data());
        options_.shotFlips.erase(options_.shotFlips.begin());
    }
    present(rgba_.data());
}

void WebHost::onFlip(Machine& machine, uint16_t start) {
    ++flips_;
    if (options_.follower) options_.follower->onFlip(machine, start);
}

// --- every few milliseconds ----------------------------------------------------------

void WebHost::poll(Machine& machine) {
    if (options_.follower) {
        options_.follower->poll(machine);
    } else {
        takeInput(machine);
        deliverDue(machine);
        feedAudio(machine);
    }
    mirrorBestTimes();
    standStillWhileHidden(machine);
    keepPageTime(machine);
}

int64_t WebHost::emulatedAt(double pageMs) const {
    return emulatedOrigin_ + std::llround((pageMs - pageOriginMs_) * static_cast<double>(kMsNs));
}

void WebHost::takeInput(Machine& machine) {
    for (const PageEvent& e : web::takeInput()) {
        // An event stamped before the game's present moment (after a stall) comes now.
        const int64_t at = std::max(machine.now(), started_ ? emulatedAt(e.timeMs) : 0);
        switch (e.kind) {
            case PageEvent::Kind::Key:
                if (e.index > 0 && e.index < static_cast<int>(heldKeys_.size()))
                    queueKey(at, static_cast<KeyUsage>(e.index), e.value != 0);
                break;
            case PageEvent::Kind::PadButton:
                if (auto input = padInputFromStandardButton(e.index))
                    queuePad(at, *input, e.value != 0);
                break;
            case PageEvent::Kind::PadAxis: {
                if (e.index < 0 || e.index >= static_cast<int>(axes_.size())) break;
                const double threshold = options_.settings.bindings.padThreshold / 32767.0;
                const int8_t direction = e.value > threshold ? 1 : e.value < -threshold ? -1 : 0;
                int8_t& was = axes_[static_cast<size_t>(e.index)];
                if (direction == was) break;
                const auto axis = static_cast<uint8_t>(e.index);
                if (was != 0)
                    queuePad(at,
                             {was > 0 ? PadInput::Kind::AxisPositive : PadInput::Kind::AxisNegative,
                              axis},
                             false);
                if (direction != 0)
                    queuePad(at,
                             {direction > 0 ? PadInput::Kind::AxisPositive
                                            : PadInput::Kind::AxisNegative,
                              axis},
                             true);
                was = direction;
                break;
            }
        }
    }
}

void WebHost::queueKey(int64_t atNs, KeyUsage key, bool down) {
    pending_.push_back({atNs, false, {}, key, down});
}

void WebHost::queuePad(int64_t atNs, PadInput input, bool down) {
    pending_.push_back({atNs, true, input, 0, down});
}

void WebHost::deliverDue(Machine& machine) {
    // Each change at its moment; a second change of the same input due at the same poll
    // waits for the next one, so a tap never cancels itself out.
    std::vector<uint32_t> changedThisPoll;
    bool any = false;
    while (!pending_.empty() && pending_.front().atNs <= machine.now()) {
        const Timed& next = pending_.front();
        const uint32_t id =
            next.pad ? 0x10000u | (static_cast<uint32_t>(next.input.kind) << 8) | next.input.index
                     : next.key;
        if (std::find(changedThisPoll.begin(), changedThisPoll.end(), id) != changedThisPoll.end())
            break;
        changedThisPoll.push_back(id);
        apply(next);
        pending_.pop_front();
        any = true;
    }
    if (!any) return;
    std::vector<uint16_t> want = actions_.heldCodes();
    for (uint16_t code : otherKeys_) addOnce(want, code);
    std::sort(want.begin(), want.end());
    if (want == told_) return;
    for (uint8_t code : scanCodesForChange(told_, want)) machine.keyboard.pushScanCode(code);
    told_ = std::move(want);
}

void WebHost::apply(const Timed& change) {
    const Bindings& bindings = options_.settings.bindings;
    if (change.pad) {
        for (Action action : bindings.actionsOfPad(change.input)) {
            if (static_cast<size_t>(action) >= kGameActionCount) continue;
            change.down ? actions_.press(action) : actions_.release(action);
        }
        return;
    }
    bool& held = heldKeys_[change.key];
    if (held == change.down) return;
    held = change.down;
    if (const std::optional<Action> action = bindings.actionOfKey(change.key)) {
        // The page's own keys (a screenshot) are the browser's business.
        if (static_cast<size_t>(*action) < kGameActionCount)
            change.down ? actions_.press(*action) : actions_.release(*action);
        return;
    }
    // Any other key reaches the game as itself ("press any key"), except that a key the
    // game would take for one of its own comes only through the bindings.
    const ScanCode code = scanCodeOf(change.key);
    if (code.code == 0) return;
    const auto keyCode = static_cast<uint16_t>((code.extended ? kExtendedKey : 0) | code.code);
    if (isGameKeyCode(keyCode)) return;
    if (change.down)
        addOnce(otherKeys_, keyCode);
    else
        otherKeys_.erase(std::remove(otherKeys_.begin(), otherKeys_.end(), keyCode),
                         otherKeys_.end());
}

void WebHost::releaseAll(Machine& machine) {
    pending_.clear();
    heldKeys_.fill(false);
    axes_.fill(0);
    actions_.clear();
    otherKeys_.clear();
    for (uint8_t code : scanCodesForChange(told_, {})) machine.keyboard.pushScanCode(code);
    told_.clear();
}

void WebHost::feedAudio(Machine& machine) {
    auto& log = machine.pit.speakerLog();
    for (const SpeakerEvent& e : log) speaker_.addEvent(e);
    log.clear();
    samples_.clear();
    speaker_.renderUntil(machine.now(), samples_);
    playAudio(samples_.data(), samples_.size());
}

void WebHost::mirrorBestTimes() {
    // A test run's replay has nothing of the player's to keep.
    if (options_.follower || !game_ || !game_->bestTimesLoaded) return;
    auto& times = game_->counters.bestTimes;
    if (mirroredOnce_ && times == mirrored_ && !bestStoredElsewhere()) return;
    mirroredOnce_ = true;
    // What is stored now may hold another tab's records: the game takes them on, so
    // its screens show them and a time only counts as a record when it beats them.
    if (const auto kept = storeBest(bestTimesText(times))) {
        if (const auto merged = bestTimesFromText(*kept)) times = *merged;
    }
    mirrored_ = times;
}

// --- the page's clock ----------------------------------------------------------------

void WebHost::standStillWhileHidden(Machine& machine) {
    if (options_.follower || !pageHidden()) return;
    // Nothing of the game moves until the player is back, and then it goes on from
    // where it stopped, without catching up.
    releaseAll(machine);
    while (pageHidden()) yieldMs(kHiddenWaitMs);
    started_ = false;
}

void WebHost::keepPageTime(Machine& machine) {
    const double now = pageNowMs();
    if (!started_) {
        started_ = true;
        pageOriginMs_ = now;
        emulatedOrigin_ = machine.now();
        lastYieldMs_ = now;
        return;
    }
    if (options_.follower) {
        if (now - lastYieldMs_ < kUnpacedSliceMs) return;
        addBusyMs(now - lastYieldMs_);
        yieldMs(0);
        lastYieldMs_ = pageNowMs();
        return;
    }
    const int64_t ahead = machine.now() - emulatedAt(now - kBehindPageMs);
    if (ahead > 0) {
        addBusyMs(now - lastYieldMs_);
        yieldMs(static_cast<int>((ahead + kMsNs - 1) / kMsNs));
        lastYieldMs_ = pageNowMs();
    } else if (static_cast<double>(-ahead) > kGiveUpCatchingUpMs * static_cast<double>(kMsNs)) {
        pageOriginMs_ += static_cast<double>(-ahead) / static_cast<double>(kMsNs);
    } else if (now - lastYieldMs_ > 4 * kUnpacedSliceMs) {
        // Never keep the page from drawing for long, even when the game is behind.
        addBusyMs(now - lastYieldMs_);
        yieldMs(0);
        lastYieldMs_ = pageNowMs();
    }
}

}  // namespace zk::web
