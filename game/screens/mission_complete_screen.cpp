// When the last ground target of a mission is down.

#include "game/screens/mission_complete_screen.h"

#include <string>

#include "game/display/blitter.h"
#include "game/display/palette.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/player.h"
#include "game/gameplay/stars.h"
#include "game/gameplay/world.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"

namespace zk {

namespace {

int16_t centredNumberX(uint32_t value) {
    return static_cast<int16_t>((320 - 16 * static_cast<int>(std::to_string(value).size())) / 2);
}

// A big number with its shadow three pixels down and to the right.
void drawTime(Game& game, uint16_t value, int16_t y) {
    const int16_t x = centredNumberX(value);
    drawBigNumber(game, value, static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), false);
    drawBigNumber(game, value, x, y, true);
}

void showResults(Game& game) {
    DisplayState& d = game.display;
    Counters& c = game.counters;
    do {
        d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
        copyBackground(game, game.world.scrollOffset);
        drawStars(game);
        // The ship still flies and fires on this screen.
        updatePlayer(game);
        updateExplosions(game);
        d.shadowColour = 0;
        drawBigText(game, "MISSION COMPLETE", 0);
        drawShadowText(game, "YOU TIME ", 128, 40, 0, 7);
        d.shadowColour = 0;
        drawTime(game, c.timePoints, 55);
        drawShadowText(game, "BEST TIME ", 122, 90, 0, 7);
        drawTime(game, c.bestTimes[c.mission], 105);
        drawShadowText(game, "PRESS ENTER", 116, 140, 0, 7);
        setDisplayStart(game, d.drawPage);
        waitRetrace(game);
    } while (!(readControlByte(game) & kControlPause));
}

void flyOff(Game& game) {
    DisplayState& d = game.display;
    World& w = game.world;
    ObjectRecord& p = w.player;
    for (int k = 40; k <= 120; ++k) {
        game.frameCount() = static_cast<uint16_t>(game.frameCount() + 1);
        d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
        copyBackground(game, w.scrollOffset);
        drawStars(game);
        p.y = static_cast<int16_t>(p.y + 1);
        if (game.sound.effectsOn != 0) soundEffect(game, static_cast<uint16_t>(k + 60));
        drawSprite(game, game.shipsBank, 0, p.x, p.y);
        drawSprite(game, game.shipsBank, 39 + sign(static_cast<int16_t>(d.drawPage)), p.x,
                   static_cast<int16_t>(p.y + 16));
        setDisplayStart(game, d.drawPage);
        // First the ground rushes by, then the ship climbs out of view.
        if (w.scrollOffset > 18000) {
            w.scrollOffset = static_cast<uint16_t>(w.scrollOffset - 400);
        } else {
            p.y = static_cast<int16_t>(p.y - 10);
        }
        if (d.egaOnly == 0) fadeOutStep(game, 70);
    }
}

}  // namespace

void missionCompleteScreen(Game& game) {
    Counters& c = game.counters;
    game.screen = "mission complete";
    game.sound.musicMode = kMusicSilence;
    game.world.playerVisible = 1;
    // Only a lower time is a new best; an equal one leaves the record as it was.
    if (c.bestTimes[c.mission] > c.timePoints) c.bestTimes[c.mission] = c.timePoints;
    game.sound.effectsOn = 1;
    showResults(game);
    flyOff(game);
    clearPlayArea(game, 0);
    setDisplayStart(game, 0);
    c.mission = static_cast<uint8_t>(c.mission + 1);
    applySoundSetting(game);
}

}  // namespace zk
