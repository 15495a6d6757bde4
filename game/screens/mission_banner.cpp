// Before every mission: the ship rises into its starting place over the faded-in map.

#include "game/screens/mission_banner.h"

#include <array>
#include <string_view>

#include "game/display/blitter.h"
#include "game/display/palette.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/stars.h"
#include "game/gameplay/world.h"
#include "game/input_sound/sound.h"
#include "game/state/counters.h"
#include "game/state/game.h"

namespace zk {

namespace {

constexpr std::array<std::string_view, 11> kMissionNames = {
    "", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};

// Slots are numbered from 1 to kSize, so index 0 is left alone. Only the active flags are cleared;
// the other contents of a slot stay.
template <typename P>
void empty(P& pool) {
    for (int i = 1; i <= P::kSize; ++i) pool.active[i] = 0;
}

}  // namespace

std::string bannerText(uint8_t n) {
    return "MISSION " + std::string(n < kMissionNames.size() ? kMissionNames[n] : "");
}

void missionBanner(Game& game, uint8_t n) {
    DisplayState& d = game.display;
    World& w = game.world;
    game.screen = "banner";
    // In this mode the timer handler silences the speaker on every tick, so an engine tone below
    // lasts no longer than until the next tick.
    game.sound.musicMode = kMusicSilence;
    setBlackPalette(game);
    game.sound.effectsOn = 1;
    w.scrollOffset = 56000;
    d.shadowColour = 0;
    d.drawPage = 0;
    copyBackground(game, w.scrollOffset);
    drawStars(game);
    setDisplayStart(game, 0);
    fadeIn(game);

    const std::string text = bannerText(n);
    // Centred at eight pixels a character: MISSION ONE has 11, so it starts at (320 - 88) / 2 =
    // 116.
    const auto textX = static_cast<int16_t>((320 - 8 * static_cast<int>(text.size())) / 2);
    // The ship is drawn at y = 250 down to 78 in steps of 4, so the tone falls from 290 to 118
    // over 44 frames.
    int16_t y = 250;
    do {
        d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
        copyBackground(game, w.scrollOffset);
        drawStars(game);
        // The shadow goes first, so that the ship covers it where they overlap.
        drawSilhouette(game, game.shipsBank, 0, 153, static_cast<int16_t>(y + 3));
        drawSprite(game, game.shipsBank, 0, 150, y);
        soundEffect(game, static_cast<uint16_t>(y + 40));
        // The flame alternates with the page: sprite 39 on page 0, 40 on page 1.
        drawSprite(game, game.shipsBank, 39 + sign(static_cast<int16_t>(d.drawPage)), 150,
                   static_cast<int16_t>(y + 16));
        drawShadowText(game, text, textX, 60, 0, 7);
        setDisplayStart(game, d.drawPage);
        y = static_cast<int16_t>(y - 4);
    } while (y > 75);
    d.shadowColour = 7;
    showMessage(game, text, 50);

    empty(w.enemies);
    empty(w.pickups);
    empty(w.explosions);
    empty(w.enemyShots);
    game.counters.ships = 20;
    game.counters.timePoints = 0;
    // The tune is chosen first; applySoundSetting then replaces the forced effectsOn and sets
    // musicOn, which decides whether the timer handler plays it.
    game.sound.musicMode = kMusicTuneB;
    applySoundSetting(game);
}

}  // namespace zk
