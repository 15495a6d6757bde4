#pragma once
// The game in a window: the displayed page at each refresh, the speaker through the
// sound card, the keyboard as PC scan codes, and real time kept in step with the
// machine's clock.

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "hosts/audio/speaker_renderer.h"
#include "platform/host.h"

namespace zk::sdl {

struct SdlHostOptions {
    int scale = 3;  // the window's size in multiples of 320 x 240
    bool fullscreen = false;
};

class SdlHost final : public Host {
  public:
    // Opens the window and the sound device; throws std::runtime_error when there can
    // be no window. Without a sound device the game plays silent.
    explicit SdlHost(const SdlHostOptions& options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void onRefresh(Machine& machine) override;
    void poll(Machine& machine) override;

  private:
    using Clock = std::chrono::steady_clock;

    void handleEvents(Machine& machine);
    void handleKey(Machine& machine, const SDL_KeyboardEvent& key);
    void releaseHeldKeys(Machine& machine);
    void requestEnd(Machine& machine);
    void holdEsc(Machine& machine);
    void feedAudio(Machine& machine);
    void keepRealTime(Machine& machine);
    int64_t behindNs(const Machine& machine) const;
    void present();
    void toggleFullscreen();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* page_ = nullptr;   // the 320 x 200 page, drawn with sharp pixels
    SDL_Texture* sharp_ = nullptr;  // the page at whole multiples, smoothed from there
    int sharpWidth_ = 0, sharpHeight_ = 0;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> shown_;
    bool dirty_ = true;
    Clock::time_point lastPresent_{};

    SDL_AudioDeviceID audio_ = 0;
    SpeakerRenderer speaker_;
    std::vector<int16_t> samples_;
    int16_t lastSample_ = 0;
    uint32_t audioSlack_ = 0;  // samples queued after a top-up

    // Real time against emulated time.
    bool started_ = false;
    Clock::time_point realOrigin_{};
    int64_t emulatedOrigin_ = 0;

    // Keys the game has been told are down, by SDL scan code.
    std::array<bool, SDL_NUM_SCANCODES> held_{};
    std::array<bool, SDL_NUM_SCANCODES> swallowed_{};  // Alt+Enter: the window's, not the game's

    // Ending on request (window closed, SIGINT, SIGTERM).
    int endRequests_ = 0;
    Clock::time_point endRequestedAt_{};
    int64_t endRequestedEmulated_ = 0;
    int64_t nextEscAt_ = 0;
    bool escHeld_ = false;
};

}  // namespace zk::sdl
