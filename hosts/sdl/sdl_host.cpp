#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "game/flow/program.h"
#include "game/state/game.h"
#include "hosts/headless/headless_host.h"
#include "kit/input/key_script.h"
#include "kit/input/scan_codes.h"
#include "kit/picture/screenshot.h"
#include "kit/run/end_signals.h"
#include "kit/run/text.h"
#include "machine/machine.h"

namespace zk::sdl {

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;

constexpr int64_t kMsNs = 1'000'000;
// A new picture waits for its own moment in real time and goes out then, so pictures
// keep an even pace; in play that is the host's one wait a page. Where no picture
// changes, the machine runs ahead of real time by up to this much before the host
// waits: a little more than a page at 35 per second, so that play never waits twice a
// page, since every wake-up costs more than the emulation it waits for. Every wait
// ends early on an event, and the keys it brings reach the game at once.
constexpr int64_t kSleepAheadNs = 30 * kMsNs;
// Emulated time before the first picture that is not kept in step with real time.
constexpr int64_t kUnpacedStartNs = 2000 * kMsNs;
// A wait shorter than this is not worth a wake-up.
constexpr int64_t kShortestWaitNs = 1 * kMsNs;
// While the machine does not wait (behind real time), the window's events are looked
// at no more often than this in real time; the polls of a burst of emulation share one
// look.
constexpr auto kEventInterval = 2ms;
// Far enough behind real time and we stop trying to catch up.
constexpr int64_t kGiveUpCatchingUpNs = 250 * kMsNs;
// Behind real time by more than this, a refresh is not shown (unless none has been
// for a while), so the game catches up sooner.
constexpr int64_t kSkipPictureBehindNs = 20 * kMsNs;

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

// Ending on request: Esc is held, and let go and pressed again at this interval so that
// a screen that cleared its keys sees it again.
constexpr int64_t kEscRepeatNs = 100 * kMsNs;
// A screen that waits for every key to be let go (the pause panel) would wait for ever
// on a held Esc, so after this long Esc is let go briefly once in every such period.
constexpr int64_t kEscCycleNs = 1000 * kMsNs;
constexpr int64_t kEscReleaseNs = 100 * kMsNs;
// When the game has not ended this long after the request, it is ended regardless.
constexpr auto kEscGraceTime = 1s;
constexpr auto kEndGraceTime = 5s;
// While the window is away, how often to look for a signal.
constexpr int kFrozenWaitMs = 100;

constexpr uint16_t kEscCode = 0x0001;

void addOnce(std::vector<uint16_t>& set, uint16_t code) {
    if (std::find(set.begin(), set.end(), code) == set.end()) set.push_back(code);
}

}  // namespace

SdlHost::SdlHost(SdlHostOptions options)
    : options_(std::move(options)),
      shown_(kWidth * kHeight, 0),
      gamepads_(options_.settings.bindings.padThreshold) {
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

    installEndSignals();
}

void SdlHost::openAudio() {
    lateStartDone_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = speaker_.sampleRate();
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

SdlHost::~SdlHost() {
    restoreEndSignals();
    if (audio_) SDL_CloseAudioDevice(audio_);
    presenter_.reset();
    SDL_Quit();
}

// --- the picture -----------------------------------------------------------------

void SdlHost::onRefresh(Machine& machine) {
    if (options_.settings.paceReport) paceReport_.onRefresh(machine.now(), machine.flipsLatched());
    // Locked to the display, a picture goes out once a page (vsync holds each present to
    // the monitor's refresh), plus whatever a screen changes without flipping.
    if (options_.settings.displayLocked && machine.flipsLatched() == presentedFlips_ &&
        machine.flipsWritten() != 0 && !dirty_)
        return;
    presentedFlips_ = machine.flipsLatched();
    // The RGB picture is made only when what it is made of changed.
    if (const LineSpan lines = pageWatch_.changed(machine.vga); !lines.empty()) {
        machine.vga.renderDisplayed(shown_.data());
        unshown_ = unshown_.empty() ? lines
                                    : LineSpan{std::min(unshown_.begin, lines.begin),
                                               std::max(unshown_.end, lines.end)};
        dirty_ = true;
    }
    if (!dirty_) return;
    if (started_) {
        const int64_t behind = behindNs(machine);
        if (behind > kSkipPictureBehindNs && Clock::now() - lastPresent_ < 100ms) return;
        // Out at its own moment, not early: an even pace, and the keys pressed meanwhile
        // reach the page after it.
        if (behind < -kShortestWaitNs) waitForRealTime(machine, kShortestWaitNs, std::nullopt);
    }
    present();
}

void SdlHost::present() {
    presenter_->show(shown_.data(), unshown_);
    unshown_ = {};
    dirty_ = false;
    lastPresent_ = Clock::now();
    if (lateStartDone_) return;
    // Black until the game's first picture (the text-mode start): nothing to see yet.
    if (std::all_of(shown_.begin(), shown_.end(), [](uint32_t p) { return p == 0; })) return;
    if (options_.startedAt) {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(
            stderr, "zandork: first picture after %.1f ms (%.1f ms of CPU)\n",
            std::chrono::duration<double, std::milli>(lastPresent_ - *options_.startedAt).count(),
            static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
    }
    // Real time is kept from the first picture on: what came before it could not be
    // seen, so it is not waited for.
    started_ = false;
    openAudio();
}

void SdlHost::toggleFullscreen() {
    const bool full = !presenter_->fullscreen();
    presenter_->setFullscreen(full);
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    dirty_ = true;
}

void SdlHost::takeScreenshot() {
    RgbImage native;
    native.width = kWidth;
    native.height = kHeight;
    native.pixels = shown_;
    const RgbImage scaled = presenter_->shownImage(shown_.data());
    const std::string directory = picturesDirectory(
        [](const char* name) { return std::getenv(name); }, options_.screenshotFallback);
    char stem[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stem, sizeof stem, "zandork-%Y%m%d-%H%M%S", &local);
    std::string error;
    if (auto paths = writeScreenshots(directory, stem, native, scaled, &error))
        std::fprintf(stderr, "zandork: screenshot saved: %s and %s\n",
                     text::printable((*paths)[0], text::kShownNameBytes).c_str(),
                     text::printable((*paths)[1], text::kShownNameBytes).c_str());
    else
        std::fprintf(stderr, "zandork: no screenshot: %s\n", error.c_str());
}

// --- every few milliseconds ----------------------------------------------------------

void SdlHost::handleEvents(Machine& machine) {
    lastEvents_ = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(machine, event);
}

void SdlHost::poll(Machine& machine) {
    if (Clock::now() - lastEvents_ >= kEventInterval) handleEvents(machine);
    if (takeEndSignal()) {
        requestEnd(machine);
    }
    // Every poll asks the clock, so that it always knows the previous poll.
    const std::optional<ScriptMoment> moment = clock_.atPoll(machine.now());
    if (endRequests_ > 0) {
        const auto waited = Clock::now() - endRequestedAt_;
        // Esc quits from every screen but the results of a won mission, which wait for
        // Enter. When it has not taken, or the player asks again, the game is ended from
        // here, still the regular way: the best times are written. Only at a poll that
        // a recording can name, so that its replay ends at the same moment.
        if (moment && game_ && !game_->ending && (endRequests_ > 1 || waited > kEscGraceTime)) {
            if (options_.recorder) options_.recorder->end(*moment, EndKind::Requested);
            throw EndRequest{};
        }
        // The last resort, when the game does not end even so.
        if (moment && (endRequests_ > 1 || waited > kEndGraceTime)) {
            if (options_.recorder) options_.recorder->end(*moment, EndKind::Forced);
            throw ProgramExit{kForcedEndExitCode};
        }
        holdEsc(machine);
    }
    deliverChanges(machine, moment);
    feedAudio(machine);
    if (!focused_ && options_.settings.freezeUnfocused && endRequests_ == 0) waitForFocus(machine);
    keepRealTime(machine, moment);
}

void SdlHost::handleEvent(Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            requestEnd(machine);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys let go while another window has the keyboard would stay down.
                releaseHeldKeys();
                focused_ = false;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focused_ = true;
            }
            presenter_->invalidate();
            dirty_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->invalidate();
            dirty_ = true;
            break;
        default:
            gamepads_.handle(event, [this](PadInput input, bool down) { handlePad(input, down); });
            break;
    }
}

void SdlHost::handleKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode which = key.keysym.scancode;
    if (which >= SDL_NUM_SCANCODES) return;
    const auto index = static_cast<size_t>(which);
    const bool down = key.type == SDL_KEYDOWN;

    // Alt+Enter belongs to the window; the game sees neither its press nor its release.
    if (down && (which == SDL_SCANCODE_RETURN || which == SDL_SCANCODE_KP_ENTER) &&
        (key.keysym.mod & KMOD_ALT) && !held_[index]) {
        if (!key.repeat) toggleFullscreen();
        swallowed_[index] = true;
        return;
    }
    if (swallowed_[index]) {
        if (!down) swallowed_[index] = false;
        return;
    }
    if (endRequests_ > 0) return;  // the keyboard is ours until the game has ended

    // Typematic repeats change nothing for the game; a release of a key it never saw
    // pressed (held while the window came to the front) is not passed on either.
    if (key.repeat || down == held_[index]) return;
    held_[index] = down;
    const std::optional<Action> action =
        options_.settings.bindings.actionOfKey(static_cast<KeyUsage>(which));
    if (action == Action::Screenshot) {
        if (down) takeScreenshot();
        return;
    }
    if (action) {
        if (down ? actions_.press(*action) : actions_.release(*action)) queueChange();
        return;
    }
    // Any other key goes to the game as itself ("press any key"), except that a key
    // the game would take for one of its own keys comes only from the bindings.
    const ScanCode code = scanCodeOf(static_cast<KeyUsage>(which));
    if (code.code == 0) return;
    const auto keyCode = static_cast<uint16_t>((code.extended ? kExtendedKey : 0) | code.code);
    if (isGameKeyCode(keyCode)) return;
    if (down)
        addOnce(otherKeys_, keyCode);
    else
        otherKeys_.erase(std::remove(otherKeys_.begin(), otherKeys_.end(), keyCode),
                         otherKeys_.end());
    queueChange();
}

void SdlHost::handlePad(PadInput input, bool down) {
    if (endRequests_ > 0) return;
    bool changed = false;
    for (Action action : options_.settings.bindings.actionsOfPad(input)) {
        if (static_cast<size_t>(action) >= kGameActionCount) continue;
        changed |= down ? actions_.press(action) : actions_.release(action);
    }
    if (changed) queueChange();
}

void SdlHost::queueChange() {
    std::vector<uint16_t> want = actions_.heldCodes();
    for (uint16_t code : otherKeys_) addOnce(want, code);
    if (escHeld_) addOnce(want, kEscCode);
    std::sort(want.begin(), want.end());
    const std::vector<uint16_t>& last = pending_.empty() ? told_ : pending_.back();
    if (want != last) pending_.push_back(std::move(want));
}

void SdlHost::deliverChanges(Machine& machine, std::optional<ScriptMoment> moment) {
    if (!moment || pending_.empty()) return;
    for (std::vector<uint16_t>& next : pending_) {
        for (uint8_t code : scanCodesForChange(told_, next)) machine.keyboard.pushScanCode(code);
        if (options_.recorder) options_.recorder->change(*moment, next);
        told_ = std::move(next);
    }
    pending_.clear();
}

void SdlHost::releaseHeldKeys() {
    held_.fill(false);
    actions_.clear();
    otherKeys_.clear();
    gamepads_.forgetHeld();
    queueChange();
}

void SdlHost::requestEnd(Machine& machine) {
    if (++endRequests_ > 1) return;
    endRequestedAt_ = Clock::now();
    endRequestedEmulated_ = machine.now();
    releaseHeldKeys();
}

void SdlHost::holdEsc(Machine& machine) {
    // The game ends as if the player held Esc: every screen takes that as quit, and
    // the machine is restored and the best times written on the way out.
    const int64_t now = machine.now();
    const int64_t since = now - endRequestedEmulated_;
    const bool down = since < kEscCycleNs || since % kEscCycleNs >= kEscReleaseNs;
    if (down && (!escHeld_ || now >= nextEscAt_)) {
        if (escHeld_) {
            escHeld_ = false;  // let go for a moment, so the press is a new one
            queueChange();
        }
        escHeld_ = true;
        queueChange();
        nextEscAt_ = now + kEscRepeatNs;
    } else if (!down && escHeld_) {
        escHeld_ = false;
        queueChange();
    }
}

void SdlHost::waitForFocus(Machine& machine) {
    // Emulated time stands still here: nothing of the game moves until the player is
    // back, and then it goes on from where it stopped, without catching up.
    if (audio_) {
        SDL_PauseAudioDevice(audio_, 1);
        SDL_ClearQueuedAudio(audio_);
    }
    while (!focused_ && endRequests_ == 0 && !endSignalPending()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kFrozenWaitMs)) handleEvent(machine, event);
        if (dirty_) present();  // uncovered or resized meanwhile
    }
    if (audio_) {
        audioSlack_ = 0;
        SDL_PauseAudioDevice(audio_, 0);
    }
    started_ = false;
}

// --- sound --------------------------------------------------------------------------

void SdlHost::onFlip(Machine& machine, uint16_t /*start*/) {
    clock_.onFlip(machine.now());
    // Taken while the pause panel shows it: the final screen's own setting later is
    // not the player's choice.
    if (game_ && game_->soundChosen) {
        chosenSound_ = game_->counters.soundSetting;
        game_->soundChosen = false;
    }
    if (!options_.tracer) return;
    // The trace takes the speaker changes since the last flip out of the log; hear them
    // first.
    auto& log = machine.pit.speakerLog();
    for (size_t i = speakerTaken_; i < log.size(); ++i) speaker_.addEvent(log[i]);
    speakerTaken_ = 0;
    options_.tracer->onFlip(machine, 0);
}

void SdlHost::feedAudio(Machine& machine) {
    auto& log = machine.pit.speakerLog();
    if (!lateStartDone_) return;  // the changes wait for the card
    if (!audio_) {
        if (!options_.tracer) log.clear();
        return;
    }
    for (size_t i = speakerTaken_; i < log.size(); ++i) speaker_.addEvent(log[i]);
    if (options_.tracer)
        speakerTaken_ = log.size();
    else
        log.clear();
    samples_.clear();
    speaker_.renderUntil(machine.now(), samples_);
    if (samples_.empty()) return;

    const uint32_t queued = SDL_GetQueuedAudioSize(audio_) / sizeof(int16_t);
    if (queued == 0 && samples_.size() > kAudioMaxSamples) {
        // The first sound since the card was opened, after the picture: only its end
        // is still to come.
        samples_.erase(samples_.begin(), samples_.end() - kAudioMostSlack);
    }
    if (queued + samples_.size() > kAudioMaxSamples) return;  // behind: skip this stretch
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
    SDL_QueueAudio(audio_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(int16_t)));
    lastSample_ = samples_.back();
}

double SdlHost::displayRefreshHz() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(presenter_->window());
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

// --- real time ------------------------------------------------------------------------

int64_t SdlHost::behindNs(const Machine& machine) const {
    const int64_t real =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - realOrigin_).count();
    return real - (machine.now() - emulatedOrigin_);
}

void SdlHost::waitForRealTime(Machine& machine, int64_t withinNs,
                              std::optional<ScriptMoment> moment) {
    // SDL waits for the display's connection itself, unless a joystick is open: then it
    // would look every millisecond, and a plain sleep with a look after it is cheaper.
    const bool eventsWake = SDL_NumJoysticks() <= 0;
    for (;;) {
        const int64_t ahead = -behindNs(machine);
        if (ahead < withinNs || endRequests_ > 0) return;
        // Whole milliseconds, rounded up: SDL's clock counts in them, and a wait that
        // ended a little early would need a second one.
        const int ms = static_cast<int>((ahead + kMsNs - 1) / kMsNs);
        if (!eventsWake) {
            SDL_Delay(static_cast<Uint32>(ms));
            handleEvents(machine);
            deliverChanges(machine, moment);
            continue;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, ms)) {
            lastEvents_ = Clock::now();
            continue;
        }
        handleEvent(machine, event);
        handleEvents(machine);
        // At a poll, the keys go to the game now: the machine stands at this moment,
        // and a recording names it as it would a key that came just before.
        deliverChanges(machine, moment);
    }
}

void SdlHost::keepRealTime(Machine& machine, std::optional<ScriptMoment> moment) {
    // The start-up before the first picture goes as fast as it can, but a game that
    // stays black for long is paced as ever.
    if (!lateStartDone_ && machine.now() < kUnpacedStartNs) return;
    if (!started_) {
        started_ = true;
        realOrigin_ = Clock::now();
        emulatedOrigin_ = machine.now();
        return;
    }
    const int64_t behind = behindNs(machine);
    if (behind <= -kSleepAheadNs) {
        waitForRealTime(machine, kShortestWaitNs, moment);
    } else if (behind > kGiveUpCatchingUpNs) {
        // A stall (the window dragged, the machine busy): go on from here rather than
        // rush through the missed time.
        realOrigin_ += std::chrono::nanoseconds(behind);
    }
}

}  // namespace zk::sdl
