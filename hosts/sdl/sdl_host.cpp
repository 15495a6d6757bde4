#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "hosts/sdl/scan_codes.h"
#include "platform/machine.h"

namespace zk::sdl {

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 200;
// The monitor showed the 200 lines over the height of a 4:3 picture.
constexpr int kShownHeight = 240;

constexpr int64_t kMsNs = 1'000'000;
// Far enough behind real time and we stop trying to catch up.
constexpr int64_t kGiveUpCatchingUpNs = 250 * kMsNs;
// Behind real time by more than this, a refresh is not shown (unless none has been
// for a while), so the game catches up sooner.
constexpr int64_t kSkipPictureBehindNs = 20 * kMsNs;

// Sound queued ahead of the card, in samples at 44.1 kHz. When the queue runs low it
// is topped up to the slack; each time it runs low again the slack grows a little, up
// to its limit, so a system whose picture sometimes stalls settles at a latency it can
// keep. The queue never grows past the ceiling: new sound is dropped instead.
constexpr uint32_t kAudioLowSamples = 180;   // about 4 ms
constexpr uint32_t kAudioFirstSlack = 530;   // about 12 ms
constexpr uint32_t kAudioSlackStep = 176;    // about 4 ms
constexpr uint32_t kAudioMostSlack = 1320;   // about 30 ms
constexpr uint32_t kAudioMaxSamples = 2200;  // about 50 ms

// Ending on request: Esc is held, and pressed again at this interval so that a screen
// that cleared its keys sees it again.
constexpr int64_t kEscRepeatNs = 100 * kMsNs;
// A screen that waits for every key to be let go (the pause panel) would wait for ever
// on a held Esc, so after this long Esc is let go briefly once in every such period.
constexpr int64_t kEscCycleNs = 1000 * kMsNs;
constexpr int64_t kEscReleaseNs = 100 * kMsNs;
// When the game has not ended this long after the request, it is ended regardless.
constexpr auto kEndGraceTime = 5s;
constexpr int kForcedExitCode = 130;

constexpr uint8_t kEscMake = 0x01;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kExtendedPrefix = 0xE0;

// The only state outside the host: a signal handler may touch nothing else.
volatile std::sig_atomic_t endSignalled = 0;

extern "C" void onEndSignal(int) {
    endSignalled = 1;
}

using SignalHandler = void (*)(int);
SignalHandler previousInt = SIG_DFL;
SignalHandler previousTerm = SIG_DFL;

}  // namespace

SdlHost::SdlHost(const SdlHostOptions& options)
    : frame_(kWidth * kHeight, 0), shown_(kWidth * kHeight, 0) {
    // Ctrl+C and SIGTERM end the game the regular way, through our own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());

    int scale = std::clamp(options.scale, 1, 16);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (scale > 1 && (kWidth * scale > usable.w || kShownHeight * scale > usable.h)) --scale;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Kraventolimus Zandork", SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, kWidth * scale, kShownHeight * scale, flags);
    if (window_) {
        SDL_SetWindowMinimumSize(window_, kWidth, kShownHeight);
        // No vertical sync: presenting must never hold up the machine's clock.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_)
        page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  kWidth, kHeight);
    if (!page_) {
        std::string error = SDL_GetError();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot open the window: " + error);
    }
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = speaker_.sampleRate();
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 256;
        SDL_AudioSpec have{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    if (!audio_) std::fprintf(stderr, "zandork: no sound (%s)\n", SDL_GetError());

    endSignalled = 0;
    previousInt = std::signal(SIGINT, onEndSignal);
    previousTerm = std::signal(SIGTERM, onEndSignal);
}

SdlHost::~SdlHost() {
    std::signal(SIGINT, previousInt == SIG_ERR ? SIG_DFL : previousInt);
    std::signal(SIGTERM, previousTerm == SIG_ERR ? SIG_DFL : previousTerm);
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (sharp_) SDL_DestroyTexture(sharp_);
    SDL_DestroyTexture(page_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

// --- the picture -----------------------------------------------------------------

void SdlHost::onRefresh(Machine& machine) {
    machine.vga.renderDisplayed(frame_.data());
    if (frame_ != shown_) {
        shown_.swap(frame_);
        dirty_ = true;
    }
    if (!dirty_) return;
    if (started_ && behindNs(machine) > kSkipPictureBehindNs && Clock::now() - lastPresent_ < 100ms)
        return;
    present();
}

void SdlHost::present() {
    SDL_UpdateTexture(page_, nullptr, shown_.data(), kWidth * static_cast<int>(sizeof(uint32_t)));

    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Whole multiples of the 320 x 240 picture when the window has room for one,
    // otherwise the largest 4:3 picture that fits; black around it.
    SDL_Rect dst{0, 0, 0, 0};
    int k = std::min(outW / kWidth, outH / kShownHeight);
    if (k >= 1) {
        dst.w = kWidth * k;
        dst.h = kShownHeight * k;
    } else if (outW * kShownHeight > outH * kWidth) {
        dst.h = outH;
        dst.w = outH * kWidth / kShownHeight;
    } else {
        dst.w = outW;
        dst.h = outW * kShownHeight / kWidth;
    }
    dst.x = (outW - dst.w) / 2;
    dst.y = (outH - dst.h) / 2;

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (dst.w > 0 && dst.h > 0) {
        // Lines 1.2 pixels tall cannot all be the same height: blow the page up by whole
        // pixels first, sharp, and only smooth the last small step down to the window.
        int sw = kWidth * std::max(1, (dst.w + kWidth - 1) / kWidth);
        int sh = kHeight * std::max(1, (dst.h + kHeight - 1) / kHeight);
        if (!sharp_ || sw != sharpWidth_ || sh != sharpHeight_) {
            if (sharp_) SDL_DestroyTexture(sharp_);
            sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                       sw, sh);
            if (sharp_) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
            sharpWidth_ = sw;
            sharpHeight_ = sh;
        }
        if (sharp_ && SDL_SetRenderTarget(renderer_, sharp_) == 0) {
            SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, sharp_, nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_, page_, nullptr, &dst);
        }
    }
    SDL_RenderPresent(renderer_);
    dirty_ = false;
    lastPresent_ = Clock::now();
}

void SdlHost::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    dirty_ = true;
}

// --- every few milliseconds ----------------------------------------------------------

void SdlHost::poll(Machine& machine) {
    handleEvents(machine);
    if (endSignalled) {
        endSignalled = 0;
        requestEnd(machine);
    }
    if (endRequests_ > 0) {
        // The last resort, when asked twice or when the game does not end by itself.
        if (endRequests_ > 1 || Clock::now() - endRequestedAt_ > kEndGraceTime)
            throw ProgramExit{kForcedExitCode};
        holdEsc(machine);
    }
    feedAudio(machine);
    keepRealTime(machine);
}

void SdlHost::handleEvents(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                requestEnd(machine);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handleKey(machine, event.key);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHeldKeys(machine);
                dirty_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                dirty_ = true;
                break;
            default:
                break;
        }
    }
}

void SdlHost::handleKey(Machine& machine, const SDL_KeyboardEvent& key) {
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
    const ScanCode code = scanCodeOf(which);
    if (code.code == 0) return;
    held_[index] = down;
    if (code.extended) machine.keyboard.pushScanCode(kExtendedPrefix);
    machine.keyboard.pushScanCode(down ? code.code : static_cast<uint8_t>(code.code | kBreakBit));
}

void SdlHost::releaseHeldKeys(Machine& machine) {
    // Keys let go while another window has the keyboard would otherwise stay down.
    for (size_t i = 0; i < held_.size(); ++i) {
        if (!held_[i]) continue;
        held_[i] = false;
        const ScanCode code = scanCodeOf(static_cast<SDL_Scancode>(i));
        if (code.extended) machine.keyboard.pushScanCode(kExtendedPrefix);
        machine.keyboard.pushScanCode(static_cast<uint8_t>(code.code | kBreakBit));
    }
}

void SdlHost::requestEnd(Machine& machine) {
    if (++endRequests_ > 1) return;
    endRequestedAt_ = Clock::now();
    endRequestedEmulated_ = machine.now();
    releaseHeldKeys(machine);
}

void SdlHost::holdEsc(Machine& machine) {
    // The game ends as if the player held Esc: every screen takes that as quit, and
    // the machine is restored and the best times written on the way out.
    const int64_t now = machine.now();
    const int64_t since = now - endRequestedEmulated_;
    const bool down = since < kEscCycleNs || since % kEscCycleNs >= kEscReleaseNs;
    if (down && (!escHeld_ || now >= nextEscAt_)) {
        machine.keyboard.pushScanCode(kEscMake);
        escHeld_ = true;
        nextEscAt_ = now + kEscRepeatNs;
    } else if (!down && escHeld_) {
        machine.keyboard.pushScanCode(static_cast<uint8_t>(kEscMake | kBreakBit));
        escHeld_ = false;
    }
}

// --- sound --------------------------------------------------------------------------

void SdlHost::feedAudio(Machine& machine) {
    auto& log = machine.pit.speakerLog();
    if (!audio_) {
        log.clear();
        return;
    }
    for (const SpeakerEvent& e : log) speaker_.addEvent(e);
    log.clear();
    samples_.clear();
    speaker_.renderUntil(machine.now(), samples_);
    if (samples_.empty()) return;

    const uint32_t queued = SDL_GetQueuedAudioSize(audio_) / sizeof(int16_t);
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

// --- real time ------------------------------------------------------------------------

int64_t SdlHost::behindNs(const Machine& machine) const {
    const int64_t real =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - realOrigin_).count();
    return real - (machine.now() - emulatedOrigin_);
}

void SdlHost::keepRealTime(Machine& machine) {
    if (!started_) {
        started_ = true;
        realOrigin_ = Clock::now();
        emulatedOrigin_ = machine.now();
        return;
    }
    const int64_t behind = behindNs(machine);
    if (behind <= -kMsNs) {
        SDL_Delay(static_cast<Uint32>(-behind / kMsNs));
    } else if (behind > kGiveUpCatchingUpNs) {
        // A stall (the window dragged, the machine busy): go on from here rather than
        // rush through the missed time.
        realOrigin_ += std::chrono::nanoseconds(behind);
    }
}

}  // namespace zk::sdl
