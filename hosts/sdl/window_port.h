#pragma once
// The window's port: the picture in an SDL2 window (scaled, 4:3 or square, fullscreen
// on Alt+Enter), the speaker through the sound card, the keyboard and gamepads into the
// input funnel, F12's screenshots, and SDL's clock and waits.

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/gamepads.h"
#include "hosts/sdl/presenter.h"
#include "kit/run/port.h"
#include "kit/settings/settings.h"

namespace zk::sdl {

struct WindowOptions {
    Settings settings;
    std::string screenshotFallback = ".";  // when the player has no pictures directory
    // Set: the time from this moment to the first picture is said on standard error.
    std::optional<std::chrono::steady_clock::time_point> startedAt;
};

class WindowPort final : public Port {
  public:
    // Opens the window; the sound device and the gamepads follow once the first picture
    // is out. Throws std::runtime_error when there can be no window. Without a sound
    // device the game plays silent.
    explicit WindowPort(WindowOptions options);
    ~WindowPort() override;
    WindowPort(const WindowPort&) = delete;
    WindowPort& operator=(const WindowPort&) = delete;

    void present(const uint32_t* picture, LineSpan changed) override;
    bool takeRedraw() override;
    void firstPictureShown() override;

    bool audioReady() const override { return lateStartDone_; }
    bool hasAudio() const override { return audio_ != 0; }
    void queueAudio(std::span<const int16_t> samples) override;
    void pauseAudio(bool paused) override;

    void connect(InputFunnel& input) override { input_ = &input; }
    void pumpEvents(int64_t emulatedNowNs) override;
    void forgetHeld() override { gamepads_.forgetHeld(); }
    int closeRequests() const override { return closeRequests_; }
    bool away() const override { return !focused_; }

    int64_t realNowNs() override;
    void wait(int64_t ns) override;

    // Saves the picture shown as two PNGs (as the game draws it, and as the window shows
    // it) in the player's pictures folder; what happened, in words.
    std::string takeScreenshot();
    // The window's options as the player changed them: size, fullscreen, scaling, aspect.
    void applySettings(const Settings& settings);

    // The refresh rate of the monitor the window is on; 0 when unknown.
    double displayRefreshHz() const;
    const std::string& pictureDescription() const { return presenter_->description(); }

  private:
    using Clock = std::chrono::steady_clock;

    void handleEvents();
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& key);
    void toggleFullscreen();

    WindowOptions options_;
    std::unique_ptr<Presenter> presenter_;
    InputFunnel* input_ = nullptr;
    const uint32_t* picture_ = nullptr;  // the last picture shown
    bool redraw_ = false;
    Clock::time_point lastEvents_{};

    // The sound card and the gamepads are opened once the first picture is out: their
    // libraries would hold it up.
    bool lateStartDone_ = false;
    SDL_AudioDeviceID audio_ = 0;
    int16_t lastSample_ = 0;
    uint32_t audioSlack_ = 0;  // samples queued after a top-up

    bool focused_ = true;
    int closeRequests_ = 0;
    // Keys the window keeps for itself: Alt+Enter is the window's, not the game's, and
    // its release is not passed on either.
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};
    Gamepads gamepads_;
};

}  // namespace zk::sdl
