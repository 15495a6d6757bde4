#pragma once
// The game in a window: the displayed page at each refresh, the speaker through the
// sound card, the keyboard and gamepads as PC scan codes through the player's bindings,
// real time kept in step with the machine's clock, and emulated time stopped while the
// window is away.

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/page_watch.h"
#include "hosts/sdl/presenter.h"
#include "kit/audio/speaker_renderer.h"
#include "kit/input/bindings.h"
#include "kit/input/key_recording.h"
#include "kit/run/pacing.h"
#include "kit/settings/settings.h"
#include "machine/host.h"

namespace zk {
class HeadlessHost;
struct Game;
}  // namespace zk

namespace zk::sdl {

struct SdlHostOptions {
    Settings settings;
    KeyRecorder* recorder = nullptr;       // the keys go here too, when recording
    HeadlessHost* tracer = nullptr;        // writes the same trace as the headless runner
    std::string screenshotFallback = ".";  // when the player has no pictures directory
    // Set: the time from this moment to the first picture is said on standard error.
    std::optional<std::chrono::steady_clock::time_point> startedAt;
};

class SdlHost final : public Host {
  public:
    // Opens the window, and the sound device once the first picture is out; throws
    // std::runtime_error when there can be no window. Without a sound device the game
    // plays silent.
    explicit SdlHost(SdlHostOptions options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void onRefresh(Machine& machine) override;
    void onFlip(Machine& machine, uint16_t start) override;
    void poll(Machine& machine) override;

    // The game while it runs, so a request to end can end it from any screen.
    void attachGame(Game* game) { game_ = game; }

    int flips() const { return clock_.flips(); }
    // The sound setting the player last chose in the pause panel, if any.
    std::optional<int> chosenSound() const { return chosenSound_; }
    // The refresh rate of the monitor the window is on; 0 when unknown.
    double displayRefreshHz() const;
    // How long each page was shown on the modelled display, for --pace-report.
    const PaceReport& paceReport() const { return paceReport_; }
    const std::string& pictureDescription() const { return presenter_->description(); }

  private:
    using Clock = std::chrono::steady_clock;

    Game* game_ = nullptr;
    std::optional<int> chosenSound_;

    void handleEvent(Machine& machine, const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& key);
    void handlePad(PadInput input, bool down);
    void queueChange();
    // Sends the waiting key changes when this poll is one a recording can name.
    void deliverChanges(Machine& machine, std::optional<ScriptMoment> moment);
    void releaseHeldKeys();
    void requestEnd(Machine& machine);
    void holdEsc(Machine& machine);
    void waitForFocus(Machine& machine);
    void takeScreenshot();
    void openAudio();
    void feedAudio(Machine& machine);
    void keepRealTime(Machine& machine, std::optional<ScriptMoment> moment);
    void waitForRealTime(Machine& machine, int64_t withinNs, std::optional<ScriptMoment> moment);
    void handleEvents(Machine& machine);
    int64_t behindNs(const Machine& machine) const;
    void present();
    void toggleFullscreen();

    SdlHostOptions options_;
    std::unique_ptr<Presenter> presenter_;
    std::vector<uint32_t> shown_;
    PageWatch pageWatch_;
    LineSpan unshown_ = kAllLines;  // source lines changed since the last picture went out
    bool dirty_ = true;
    PaceReport paceReport_;
    uint64_t presentedFlips_ = 0;
    Clock::time_point lastPresent_{};
    Clock::time_point lastEvents_{};

    // The sound card and the gamepads are opened once the first picture is out: their
    // libraries would hold it up.
    bool lateStartDone_ = false;
    SDL_AudioDeviceID audio_ = 0;
    SpeakerRenderer speaker_;
    size_t speakerTaken_ = 0;  // changes already rendered while a trace keeps the log
    std::vector<int16_t> samples_;
    int16_t lastSample_ = 0;
    uint32_t audioSlack_ = 0;  // samples queued after a top-up

    // Real time against emulated time.
    bool started_ = false;
    Clock::time_point realOrigin_{};
    int64_t emulatedOrigin_ = 0;
    bool focused_ = true;

    // What the player holds, by SDL scan code, and what it means for the game: the game
    // keys from their bindings, and the codes of unbound keys as the keyboard sends them.
    std::array<bool, SDL_NUM_SCANCODES> held_{};
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};  // Alt+Enter: the window's, not the game's
    HeldActions actions_;
    std::vector<uint16_t> otherKeys_;
    Gamepads gamepads_;
    // Key sets waiting for a poll a replay can name, and the set the game was last told.
    std::vector<std::vector<uint16_t>> pending_;
    std::vector<uint16_t> told_;
    ReplayClock clock_;

    // Ending on request (window closed, SIGINT, SIGTERM).
    int endRequests_ = 0;
    Clock::time_point endRequestedAt_{};
    int64_t endRequestedEmulated_ = 0;
    int64_t nextEscAt_ = 0;
    bool escHeld_ = false;
};

}  // namespace zk::sdl
