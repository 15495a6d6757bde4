/*
 * Joins the game's loops to the browser. Input events are queued with an emulated time and handed
 * to the input funnel once a poll reaches that time; pictures are converted into one reused buffer
 * and passed on, as is the sound. Waiting yields the thread and reports the time spent working
 * since the yield before. Beside the port, a hook run at polls keeps the game's best times and the
 * page's stored ones in step.
 */
#include "hosts/web/page_port.h"

#include <algorithm>
#include <cmath>

#include "game/flow/startup.h"
#include "game/state/game.h"
#include "hosts/web/browser_inputs.h"
#include "hosts/web/web_bridge.h"
#include "kit/input/input_funnel.h"
#include "kit/run/real_time.h"
#include "kit/run/runner.h"
#include "kit/run/text.h"

namespace zk::web {

namespace {

constexpr int64_t kMsNs = 1'000'000;

}  // namespace

void toRgba(const uint32_t* picture, uint8_t* rgba) {
    // Fills 256,000 bytes, which the caller must provide. The top byte of a pixel is ignored:
    // 0x00AA5500 becomes AA 55 00 FF.
    for (size_t i = 0; i < 320 * 200; ++i) {
        const uint32_t p = picture[i];
        rgba[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        rgba[4 * i + 3] = 255;
    }
}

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
    // The length is settled first, so every two-digit slice below lies inside the text.
    if (text.size() != 2 * kBestBytes) return std::nullopt;
    std::array<uint8_t, kBestBytes> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!text::parseNumber(text.substr(2 * i, 2), bytes[i], 16)) return std::nullopt;
    }
    return parseBestTimes(bytes);
}

// The bindings are held by reference and must outlive the port.
PagePort::PagePort(const Bindings& bindings) : bindings_(bindings), rgba_(320 * 200 * 4, 255) {}

// --- the picture and the sound ---------------------------------------------------------

void PagePort::present(const uint32_t* picture, LineSpan /*changed*/) {
    toRgba(picture, rgba_.data());
    web::present(rgba_.data());
}

void PagePort::queueAudio(std::span<const int16_t> samples) {
    playAudio(samples.data(), samples.size());
}

// --- input ------------------------------------------------------------------------------

void PagePort::pumpEvents(int64_t nowNs) {
    takeInput(nowNs);
    deliverDue(nowNs);
}

void PagePort::takeInput(int64_t nowNs) {
    for (const PageEvent& e : web::takeInput()) {
        // An event stamped before the game's present moment (after a stall) comes now.
        const int64_t stamped =
            realTime_ && realTime_->started()
                ? realTime_->emulatedAt(std::llround(e.timeMs * static_cast<double>(kMsNs)))
                : 0;
        // With no clock running the stamp is 0, so the event is due at once; a stamp ahead of now
        // keeps it queued until a later poll.
        const int64_t at = std::max(nowNs, stamped);
        switch (e.kind) {
            case PageEvent::Kind::Key:
                if (e.index > 0 && e.index < 512)
                    pending_.push_back(
                        {at, false, {}, static_cast<KeyUsage>(e.index), e.value != 0});
                break;
            case PageEvent::Kind::PadButton:
                if (auto input = padInputFromStandardButton(e.index))
                    pending_.push_back({at, true, *input, 0, e.value != 0});
                break;
            case PageEvent::Kind::PadAxis: {
                if (e.index < 0 || e.index >= static_cast<int>(axes_.size())) break;
                // The threshold is set on a scale of 32767, while the page's axes run to 1: 16384
                // becomes about 0.5. A value exactly on it counts as centred.
                const double threshold = bindings_.padThreshold / 32767.0;
                const int8_t direction = e.value > threshold ? 1 : e.value < -threshold ? -1 : 0;
                int8_t& was = axes_[static_cast<size_t>(e.index)];
                if (direction == was) break;
                const auto axis = static_cast<uint8_t>(e.index);
                // A stick thrown from one side to the other between two events queues the old
                // direction's release before the new one's press, so the two are not held
                // together.
                if (was != 0)
                    pending_.push_back(
                        {at,
                         true,
                         {was > 0 ? PadInput::Kind::AxisPositive : PadInput::Kind::AxisNegative,
                          axis},
                         0,
                         false});
                if (direction != 0)
                    pending_.push_back({at,
                                        true,
                                        {direction > 0 ? PadInput::Kind::AxisPositive
                                                       : PadInput::Kind::AxisNegative,
                                         axis},
                                        0,
                                        true});
                was = direction;
                break;
            }
        }
    }
}

void PagePort::deliverDue(int64_t nowNs) {
    if (!input_) return;
    // Each change at its moment; a second change of the same input due at the same poll
    // waits for the next one, so a tap never cancels itself out.
    std::vector<uint32_t> changedThisPoll;
    while (!pending_.empty() && pending_.front().atNs <= nowNs) {
        const Timed& next = pending_.front();
        // Bit 16 marks the pad, so its ids never meet a key's, which stays below 512.
        const uint32_t id =
            next.pad ? 0x10000u | (static_cast<uint32_t>(next.input.kind) << 8) | next.input.index
                     : next.key;
        // With a press and a release of key 26 both due, the press goes out now; the release stays
        // in front and holds back everything behind it.
        if (std::find(changedThisPoll.begin(), changedThisPoll.end(), id) != changedThisPoll.end())
            break;
        changedThisPoll.push_back(id);
        if (next.pad) {
            input_->pad(next.input, next.down);
        } else {
            // The page's own keys (a screenshot) are the browser's business.
            (void)input_->key(next.key, next.down);
        }
        pending_.pop_front();
    }
}

void PagePort::forgetHeld() {
    pending_.clear();
    // A stick still pushed counts as a new press at its next event.
    axes_.fill(0);
}

bool PagePort::away() const {
    // The page's help and settings hold the game as a hidden tab does.
    return pageHidden() || pageHoldsGame();
}

// --- the page's clock ---------------------------------------------------------------------

int64_t PagePort::realNowNs() {
    return std::llround(pageNowMs() * static_cast<double>(kMsNs));
}

void PagePort::wait(int64_t ns) {
    const double now = pageNowMs();
    // The time since the last yield ended is the game's own work; the first wait has no start to
    // measure from.
    if (lastYieldMs_ > 0) addBusyMs(now - lastYieldMs_);
    // Rounded up: 1 ns asks for 1 ms, 1,500,000 ns for 2 ms. Zero or less still yields, with 0 ms.
    yieldMs(static_cast<int>((std::max<int64_t>(ns, 0) + kMsNs - 1) / kMsNs));
    lastYieldMs_ = pageNowMs();
}

// --- the best times -------------------------------------------------------------------------

void BestTimesMirror::onPoll(Runner& runner) {
    Game* game = runner.game();
    if (!game || !game->bestTimesLoaded) return;
    auto& times = game->counters.bestTimes;
    if (mirroredOnce_ && times == mirrored_ && !bestStoredElsewhere()) return;
    mirroredOnce_ = true;
    // What is stored now may hold another tab's records: the game takes them on, so
    // its screens show them and a time only counts as a record when it beats them.
    if (const auto kept = storeBest(bestTimesText(times))) {
        // Writes into the game itself, as times is a reference; text that does not parse leaves
        // its times alone.
        if (const auto merged = bestTimesFromText(*kept)) times = *merged;
    }
    // Remembered after the merge, so the merged times do not look like a change at the next poll.
    mirrored_ = times;
}

}  // namespace zk::web
