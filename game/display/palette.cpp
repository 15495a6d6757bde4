#include "game/display/palette.h"

#include "game/display/video.h"
#include "game/state/game.h"

namespace zk {

namespace {

// The step period of a component: trunc(length / target). A target of 0 never occurs
// with a component above 0 in the game; should it, the component steps every time
// instead of dividing by zero.
uint16_t period(double length, uint8_t target) {
    if (target == 0) return 1;
    auto p = static_cast<uint32_t>(length / static_cast<double>(target));
    return static_cast<uint16_t>(p == 0 ? 1 : p);
}

}  // namespace

void writeCurrentPalette(Game& game) {
    const auto& c = game.palette.currentPalette;
    for (int i = 0; i < 16; ++i) {
        auto entry = static_cast<uint8_t>(i < 8 ? i : i + 8);
        setDacEntry(game, entry, c[3 * i], c[3 * i + 1], c[3 * i + 2]);
    }
}

void setBlackPalette(Game& game) {
    if (game.display.egaOnly) return;
    for (uint8_t i = 0; i < 8; ++i) setDacEntry(game, i, 0, 0, 0);
    for (uint8_t i = 16; i < 24; ++i) setDacEntry(game, i, 0, 0, 0);
    game.palette.currentPalette.fill(0);
}

void fadeIn(Game& game) {
    if (game.display.egaOnly) return;
    auto& current = game.palette.currentPalette;
    const auto& target = game.palette.targetPalette;
    uint8_t s = 0;  // starts at 0, so the last step shows exactly the target
    for (int step = 0; step < 120; ++step) {
        waitRetrace(game);
        writeCurrentPalette(game);
        for (size_t k = 0; k < 48; ++k) {
            if (target[k] != current[k] && s % period(120.0, target[k]) == 0) ++current[k];
        }
        ++s;
    }
}

void fadeOut(Game& game) {
    if (game.display.egaOnly) return;
    auto& current = game.palette.currentPalette;
    const auto& target = game.palette.targetPalette;
    uint8_t s = 0;
    for (int step = 0; step < 64; ++step) {
        waitRetrace(game);
        writeCurrentPalette(game);
        for (size_t k = 0; k < 48; ++k) {
            if (current[k] > 0 && s % period(64.0, target[k]) == 0) --current[k];
        }
        ++s;
    }
}

void fadeOutStep(Game& game, uint16_t length) {
    auto& current = game.palette.currentPalette;
    const auto& target = game.palette.targetPalette;
    writeCurrentPalette(game);
    for (size_t k = 0; k < 48; ++k) {
        if (current[k] > 0 && game.palette.fadeStepCounter % period(length, target[k]) == 0)
            --current[k];
    }
    ++game.palette.fadeStepCounter;
}

}  // namespace zk
