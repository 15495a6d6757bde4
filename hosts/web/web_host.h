#pragma once
// The game in a browser page: the displayed page drawn at each refresh, the speaker
// through the page's audio queue, keys and a gamepad through the player's bindings, each
// change at the emulated moment its event was stamped with, and the page's clock kept in
// step with the machine's. The game's loops stay as they are: when the game runs ahead
// of the page's clock, the host hands the browser the thread until the clock catches up.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/game.h"
#include "kit/audio/speaker_renderer.h"
#include "kit/input/bindings.h"
#include "kit/settings/settings.h"
#include "machine/host.h"

namespace zk {
class HeadlessHost;
}

namespace zk::web {

struct WebHostOptions {
    Settings settings;
    // Test runs: the headless runner's replay of a mission recording (and its trace)
    // rides along; the game runs as fast as it can and the player's input is ignored.
    HeadlessHost* follower = nullptr;
    std::vector<int> shotFlips;  // test runs: the picture after these flips goes to the page
};

class WebHost final : public Host {
  public:
    explicit WebHost(WebHostOptions options);

    // The game while it runs: its best times are kept in the page's storage as soon as
    // they change, since a closed tab never reaches the game's own exit, and records
    // another tab stores meanwhile become the game's too.
    void attachGame(Game* game);

    void onRefresh(Machine& machine) override;
    void onFlip(Machine& machine, uint16_t start) override;
    void poll(Machine& machine) override;

  private:
    // A change of the player's input at an emulated moment.
    struct Timed {
        int64_t atNs;
        bool pad;
        PadInput input;
        KeyUsage key;
        bool down;
    };
    void takeInput(Machine& machine);
    void queueKey(int64_t atNs, KeyUsage key, bool down);
    void queuePad(int64_t atNs, PadInput input, bool down);
    void deliverDue(Machine& machine);
    void apply(const Timed& change);
    void releaseAll(Machine& machine);
    void feedAudio(Machine& machine);
    void mirrorBestTimes();
    void standStillWhileHidden(Machine& machine);
    void keepPageTime(Machine& machine);
    int64_t emulatedAt(double pageMs) const;

    WebHostOptions options_;
    Game* game_ = nullptr;

    std::vector<uint32_t> frame_;
    std::vector<uint8_t> rgba_;
    std::vector<uint32_t> shown_;
    bool shownOnce_ = false;
    int flips_ = 0;

    SpeakerRenderer speaker_;
    std::vector<int16_t> samples_;

    // The page's clock against emulated time: emulated time runs this far behind the
    // page, so every event stamped since the last yield still lies ahead of the game.
    bool started_ = false;
    double pageOriginMs_ = 0;
    int64_t emulatedOrigin_ = 0;
    double lastYieldMs_ = 0;

    std::deque<Timed> pending_;
    std::array<bool, 512> heldKeys_{};
    std::array<int8_t, 4> axes_{};  // -1, 0 or +1 per stick axis
    HeldActions actions_;
    std::vector<uint16_t> otherKeys_;
    std::vector<uint16_t> told_;

    std::array<uint16_t, 11> mirrored_{};
    bool mirroredOnce_ = false;
};

// The best times as the page stores them: the 20 bytes of "best" in hex.
std::string bestTimesText(const std::array<uint16_t, 11>& times);
// The times of 40 hex digits (the page's spelling of them); nothing for any other text.
std::optional<std::array<uint16_t, 11>> bestTimesFromText(std::string_view text);

}  // namespace zk::web
