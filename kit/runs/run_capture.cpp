#include "kit/runs/run_capture.h"

#include "game/input_sound/keyboard.h"
#include "game/state/game.h"
#include "kit/runs/run_start.h"

namespace zk {

namespace {

// The gun's reload after a shot; it counts down before the gun is tried.
constexpr uint8_t kReloadFrames = 10;

}  // namespace

uint8_t runControl(uint8_t first, uint8_t now, bool fired, bool reloaded) {
    constexpr uint8_t kPlayBits =
        kControlUp | kControlDown | kControlLeft | kControlRight | kControlFire;
    auto byte = static_cast<uint8_t>(first & kPlayBits);
    // Pressed in time for the gun.
    if (fired) byte |= kControlFire;
    // Let go before the gun was tried (or after it, when all three shots were in the
    // air: then the bit is nothing to the gun). A bit held on through a full sky stays.
    if (!fired && reloaded && !(now & kControlFire)) byte &= static_cast<uint8_t>(~kControlFire);
    return byte;
}

void RunCapture::start(const Game& game) {
    playing_ = true;
    run_ = Run{};
    run_.mission = game.counters.mission;
    run_.start = captureRunStart(game);
}

void RunCapture::frame(const Game& game, uint8_t first) {
    if (!playing_) return;
    const World& w = game.world;
    // The gun has been tried by now: a shot this frame set the reload, which is
    // otherwise below it.
    const bool fired = w.reloadTimer == kReloadFrames;
    run_.controls.push_back(
        runControl(first, game.keyboard.controlByte, fired, w.reloadTimer == 0));
}

std::optional<Run> RunCapture::end(const Game& game) {
    if (!playing_) return std::nullopt;
    playing_ = false;
    const Counters& c = game.counters;
    // The frame loop ends won when the last target fell with a ship left.
    if (c.ships <= 0 || c.targetsLeft != 0 || run_.controls.empty()) return std::nullopt;
    run_.timePoints = c.timePoints;
    return std::move(run_);
}

}  // namespace zk
