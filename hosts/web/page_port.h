#pragma once
// The page's port: the picture drawn on the page's canvas, the speaker through its audio
// queue, keys and a gamepad into the input funnel each at the emulated moment its event
// was stamped with, and the page's clock. The game's loops stay as they are: a wait
// hands the browser the thread (ASYNCIFY keeps the game's stack) until it is due back.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/input/bindings.h"
#include "kit/run/port.h"
#include "kit/run/tap.h"

namespace zk {
class RealTime;
}

namespace zk::web {

// 320 x 200 pixels of 0xRRGGBB as R, G, B, 255 bytes.
void toRgba(const uint32_t* picture, uint8_t* rgba);

class PagePort final : public Port {
  public:
    explicit PagePort(const Bindings& bindings);
    // The clocks the events' stamps are read by.
    void setRealTime(const RealTime* realTime) { realTime_ = realTime; }

    void present(const uint32_t* picture, LineSpan changed) override;
    void queueAudio(std::span<const int16_t> samples) override;

    void connect(InputFunnel& input) override { input_ = &input; }
    void pumpEvents(int64_t emulatedNowNs) override;
    void forgetHeld() override;
    bool away() const override;

    int64_t realNowNs() override;
    void wait(int64_t ns) override;

  private:
    // A change of the player's input at an emulated moment.
    struct Timed {
        int64_t atNs;
        bool pad;
        PadInput input;
        KeyUsage key;
        bool down;
    };
    void takeInput(int64_t nowNs);
    void deliverDue(int64_t nowNs);

    const Bindings& bindings_;
    const RealTime* realTime_ = nullptr;
    InputFunnel* input_ = nullptr;
    std::vector<uint8_t> rgba_;
    std::deque<Timed> pending_;
    std::array<int8_t, 4> axes_{};  // -1, 0 or +1 per stick axis
    double lastYieldMs_ = 0;
};

// The best times kept in the page's storage as soon as they change, since a closed tab
// never reaches the game's own exit; and records another tab stores meanwhile become
// the game's too.
class BestTimesMirror final : public Tap {
  public:
    void onPoll(Runner& runner) override;

  private:
    std::array<uint16_t, 11> mirrored_{};
    bool mirroredOnce_ = false;
};

// The best times as the page stores them: the 20 bytes of "best" in hex.
std::string bestTimesText(const std::array<uint16_t, 11>& times);
// The times of 40 hex digits (the page's spelling of them); nothing for any other text.
std::optional<std::array<uint16_t, 11>> bestTimesFromText(std::string_view text);

}  // namespace zk::web
