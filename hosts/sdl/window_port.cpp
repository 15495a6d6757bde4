#include "hosts/sdl/window_port.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "files/printable.h"
#include "kit/input/input_funnel.h"
#include "kit/picture/screenshot.h"

namespace zk::sdl {

namespace {

using namespace std::chrono_literals;

constexpr int kSampleRate = 44100;
// While the machine does not wait (behind real time), the window's events are looked
// at no more often than this in real time; the polls of a burst of emulation share one
// look.
constexpr auto kEventInterval = 2ms;

// The card takes the sound in blocks of this many samples at 44.1 kHz, each a wake-up of
// the sound thread: 512 is 86 a second, and 11.6 ms of latency.
constexpr Uint16 kAudioBlockSamples = 512;
// Sound queued ahead of the card. When the queue runs low it is topped up to the slack;
// each time it runs low again the slack grows a little, up to its limit, so a system
// whose picture sometimes stalls settles at a latency it can keep. The slack at most
// and the card's block together keep a tone change within 30 ms of the speaker. The
// queue never grows past the ceiling, which leaves room for the sound of the stretch
// the machine runs ahead of real time: new sound is dropped instead.
constexpr uint32_t kAudioLowSamples = 180;   // about 4 ms
constexpr uint32_t kAudioFirstSlack = 660;   // about 15 ms
constexpr uint32_t kAudioSlackStep = 50;     // about 1 ms
constexpr uint32_t kAudioMostSlack = 800;    // about 18 ms
constexpr uint32_t kAudioMaxSamples = 3000;  // about 68 ms

}  // namespace

WindowPort::WindowPort(WindowOptions options)
    : options_(std::move(options)), gamepads_(options_.settings.bindings.padThreshold) {
    const Settings& settings = options_.settings;
    // Ctrl+C, SIGTERM and the other ending signals end the game the regular way,
    // through our own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With no session bus named and none at its usual place, the D-Bus library would
    // start one through the X server (a dbus-launch child, tens of milliseconds before
    // the window) only for SDL's screensaver and input-method calls, which the game
    // needs neither of.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        if (!runtime || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error("cannot open the display: " +
                                 text::printable(SDL_GetError(), text::kShownNameBytes));
    // With no display SDL falls back to drawing off screen, and the game would run
    // unseen: only a driver asked for by name may show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_Quit();
        throw std::runtime_error(
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
            "start it from a desktop session, or play in the browser: ./play.sh web");
    }

    int scale = std::clamp(settings.scale, 1, 16);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (scale > 1) {
            const PictureRect size = windowSize(scale, settings.scaling, settings.aspect);
            if (size.w <= usable.w && size.h <= usable.h) break;
            --scale;
        }
    }
    const PictureRect size = windowSize(scale, settings.scaling, settings.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Started in fullscreen, the window is shown only once it fills the screen: how it
    // gets there depends on the desktop, and asking that takes a window.
    if (settings.fullscreen) flags |= SDL_WINDOW_HIDDEN;
    try {
        presenter_ = std::make_unique<Presenter>(settings, size.w, size.h, flags);
    } catch (...) {
        SDL_Quit();
        throw;
    }
    if (settings.fullscreen) {
        presenter_->setFullscreen(true);
        SDL_ShowWindow(presenter_->window());
        SDL_ShowCursor(SDL_DISABLE);
    }
}

void WindowPort::firstPictureShown() {
    if (options_.startedAt) {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(
            stderr, "zandork: first picture after %.1f ms (%.1f ms of CPU)\n",
            std::chrono::duration<double, std::milli>(Clock::now() - *options_.startedAt).count(),
            static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
    }
    lateStartDone_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kAudioBlockSamples;
        SDL_AudioSpec have{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    if (!audio_)
        std::fprintf(stderr, "zandork: no sound (%s)\n",
                     text::printable(SDL_GetError(), text::kShownNameBytes).c_str());
    // Gamepads are welcome but never needed; plugged in later, they are found then.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "zandork: no gamepads (%s)\n",
                     text::printable(SDL_GetError(), text::kShownNameBytes).c_str());
}

WindowPort::~WindowPort() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    presenter_.reset();
    SDL_Quit();
}

// --- the picture -----------------------------------------------------------------

void WindowPort::present(const uint32_t* picture, LineSpan changed) {
    picture_ = picture;
    presenter_->show(picture, changed);
}

bool WindowPort::takeRedraw() {
    return std::exchange(redraw_, false);
}

// --- events --------------------------------------------------------------------------

void WindowPort::pumpEvents(int64_t /*emulatedNowNs*/) {
    if (Clock::now() - lastEvents_ >= kEventInterval) handleEvents();
}

void WindowPort::handleEvents() {
    lastEvents_ = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void WindowPort::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            ++closeRequests_;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys let go while another window has the keyboard would stay down.
                if (input_) input_->releaseAll();
                gamepads_.forgetHeld();
                focused_ = false;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
            }
            presenter_->invalidate();
            redraw_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->invalidate();
            redraw_ = true;
            break;
        default:
            if (input_)
                gamepads_.handle(event,
                                 [this](PadInput input, bool down) { input_->pad(input, down); });
            break;
    }
}

void WindowPort::handleKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode which = key.keysym.scancode;
    if (which >= SDL_NUM_SCANCODES || !input_) return;
    const auto index = static_cast<size_t>(which);
    const auto usage = static_cast<KeyUsage>(which);
    const bool down = key.type == SDL_KEYDOWN;

    // Alt+Enter belongs to the window; the game sees neither its press nor its release.
    if (down && (which == SDL_SCANCODE_RETURN || which == SDL_SCANCODE_KP_ENTER) &&
        (key.keysym.mod & KMOD_ALT) && !input_->held(usage)) {
        if (!key.repeat) toggleFullscreen();
        swallowed_[index] = true;
        return;
    }
    if (swallowed_[index]) {
        if (!down) swallowed_[index] = false;
        return;
    }
    // Typematic repeats change nothing for the game.
    if (key.repeat) return;
    if (input_->key(usage, down) == Action::Screenshot)
        std::fprintf(stderr, "zandork: %s\n", takeScreenshot().c_str());
}

// --- sound --------------------------------------------------------------------------

void WindowPort::queueAudio(std::span<const int16_t> samples) {
    const uint32_t queued = SDL_GetQueuedAudioSize(audio_) / sizeof(int16_t);
    if (queued == 0 && samples.size() > kAudioMaxSamples) {
        // The first sound since the card was opened, after the picture: only its end
        // is still to come.
        samples = samples.subspan(samples.size() - kAudioMostSlack);
    }
    if (queued + samples.size() > kAudioMaxSamples) return;  // behind: skip this stretch
    if (queued < kAudioLowSamples) {
        // Running dry (at the start, or after a stall): pad with the last level so the
        // card has some slack again, without a click.
        if (audioSlack_ == 0)
            audioSlack_ = kAudioFirstSlack;
        else
            audioSlack_ = std::min(audioSlack_ + kAudioSlackStep, kAudioMostSlack);
        std::vector<int16_t> pad(audioSlack_ - queued, lastSample_);
        SDL_QueueAudio(audio_, pad.data(), static_cast<Uint32>(pad.size() * sizeof(int16_t)));
    }
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    lastSample_ = samples.back();
}

void WindowPort::pauseAudio(bool paused) {
    if (!audio_) return;
    if (paused) {
        SDL_PauseAudioDevice(audio_, 1);
        SDL_ClearQueuedAudio(audio_);
    } else {
        audioSlack_ = 0;
        SDL_PauseAudioDevice(audio_, 0);
    }
}

// --- real time ------------------------------------------------------------------------

int64_t WindowPort::realNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void WindowPort::wait(int64_t ns) {
    // Whole milliseconds, rounded up: SDL's clock counts in them, and a wait that ended
    // a little early would need a second one.
    const int ms = static_cast<int>((std::max<int64_t>(ns, 0) + 999'999) / 1'000'000);
    // SDL waits for the display's connection itself, unless a joystick is open: then it
    // would look every millisecond, and a plain sleep with a look after it is cheaper.
    if (SDL_NumJoysticks() > 0) {
        SDL_Delay(static_cast<Uint32>(ms));
        handleEvents();
        return;
    }
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, ms)) {
        lastEvents_ = Clock::now();
        return;
    }
    handleEvent(event);
    handleEvents();
}

void WindowPort::toggleFullscreen() {
    const bool full = !presenter_->fullscreen();
    presenter_->setFullscreen(full);
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    redraw_ = true;
}

std::string WindowPort::takeScreenshot() {
    if (!picture_) return "no screenshot: nothing shown yet";
    RgbImage native;
    native.width = kPictureWidth;
    native.height = kPictureHeight;
    native.pixels.assign(picture_, picture_ + kPictureWidth * kPictureHeight);
    const RgbImage scaled = presenter_->shownImage(picture_);
    const std::string directory = picturesDirectory(
        [](const char* name) { return std::getenv(name); }, options_.screenshotFallback);
    char stem[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stem, sizeof stem, "zandork-%Y%m%d-%H%M%S", &local);
    std::string error;
    if (auto paths = writeScreenshots(directory, stem, native, scaled, &error))
        return "screenshot saved: " + text::printable((*paths)[0], text::kShownNameBytes) +
               " and " + text::printable((*paths)[1], text::kShownNameBytes);
    return "no screenshot: " + error;
}

void WindowPort::applySettings(const Settings& settings) {
    presenter_->setLook(settings.scaling, settings.aspect);
    if (settings.fullscreen != presenter_->fullscreen()) toggleFullscreen();
    if (!presenter_->fullscreen()) {
        const PictureRect size = windowSize(settings.scale, settings.scaling, settings.aspect);
        SDL_SetWindowSize(presenter_->window(), size.w, size.h);
    }
    redraw_ = true;
}

double WindowPort::displayRefreshHz() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(presenter_->window());
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

}  // namespace zk::sdl
