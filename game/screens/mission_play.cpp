// The frame of play: one frame of a mission and what it needs around it.

#include "game/screens/mission_play.h"

#include <string>

#include "game/display/blitter.h"
#include "game/display/palette.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/mission_map.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/stars.h"
#include "game/input_sound/keyboard.h"
#include "game/screens/pause_panel.h"
#include "game/state/exits.h"
#include "game/state/game.h"

namespace zk {

namespace {

constexpr int kShipCounterSprite = 34;

// Colour 3 of mission 9 dims to half and brightens again, 100 frames a period. The
// factor is a double, and truncated, as the game has always computed it.
void colourPulse(Game& game) {
    Counters& c = game.counters;
    const auto& target = game.palette.targetPalette;
    auto scaled = [&](uint8_t component) {
        return static_cast<uint8_t>(static_cast<double>(component) * c.fadeFactor);
    };
    setDacEntry(game, 3, scaled(target[9]), scaled(target[10]), scaled(target[11]));
    const int m = game.frameCount() % 100;
    if (m < 50 && c.fadeFactor > 0.5) c.fadeFactor -= 0.02;
    if (m > 50 && c.fadeFactor < 1.0) c.fadeFactor += 0.02;
}

void countTime(Game& game) {
    Counters& c = game.counters;
    World& w = game.world;
    if (game.frameCount() % 10 == 0) {
        // The mission time stops at the top of its 16 bits instead of wrapping to a
        // time a player could never have flown (after some 5.2 hours of one mission),
        // which would have been kept as the best.
        if (c.timePoints != 0xFFFF) c.timePoints = static_cast<uint16_t>(c.timePoints + 1);
        c.totalTime += 1;
    }
    c.invisibleTimer = static_cast<uint16_t>(c.invisibleTimer + 1);
    c.superGunTimer = static_cast<uint16_t>(c.superGunTimer + 1);
    if (c.invisibleTimer == 0) {
        // Only a ship that was invisible is told that it no longer is.
        if (w.playerVisible == 0) showMessage(game, "INVISIBLE ENDED", 100);
        w.playerVisible = 1;
    }
    if (c.superGunTimer == 0) w.gunLevel = 1;
}

void storeMessages(Game& game) {
    Counters& c = game.counters;
    switch (c.timePoints) {
        case 100:
            showMessage(game, "100 TIME POINTS REMAIN", 80);
            break;
        case 500:
            showMessage(game, "500 TIME POINTS REMAIN", 80);
            break;
        case 1000:
            showMessage(game, "1000 TIME POINTS REMAIN", 80);
            break;
        default:
            break;
    }
    if (c.ships == 1) showMessage(game, "ONE SHIP LEFT ", 1);
    // The credit rule: an empty ship count takes a credit while there is one.
    if (c.ships <= 0 && c.credits > 0) {
        c.credits = static_cast<uint8_t>(c.credits - 1);
        c.ships = 20;
        showMessage(game, "YOU HAVE ONLY " + std::to_string(c.credits) + " CREDITS", 100);
    }
}

void drawShipCounter(Game& game) {
    // The silhouette colour here is the 7 that the object routines leave behind.
    for (int i = 0; i < game.counters.ships; ++i)
        drawSilhouette(game, game.shipsBank, kShipCounterSprite, static_cast<int16_t>(8 * i), 140);
}

}  // namespace

void drawMessageLine(Game& game) {
    Counters& c = game.counters;
    if (c.messageOn != 1) return;
    auto x = static_cast<int16_t>((320 - 8 * static_cast<int>(c.messageText.size())) / 2);
    drawShadowText(game, c.messageText, x, 60, 0, 7);
    c.messageTimer = static_cast<uint8_t>(c.messageTimer - 1);
    if (c.messageTimer == 0) c.messageOn = 0;
}

void startMission(Game& game, uint8_t n) {
    loadMission(game, n);
    game.loadedMap = game.map;
}

bool missionGoesOn(const Game& game) {
    const Counters& c = game.counters;
    return (c.ships > 0 || c.credits != 0) && c.targetsLeft != 0;
}

void playFrame(Game& game) {
    DisplayState& d = game.display;
    d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
    copyBackground(game, game.world.scrollOffset);
    drawStars(game);
    game.keyboard.captureNextRead = true;
    updatePlayer(game);
    game.keyboard.captureNextRead = false;
    game.frameControl = game.keyboard.capturedRead;
    if (game.playFrameNumber >= 0) ++game.playFrameNumber;
    if (game.observer) game.observer->onPlayFrame(game, game.frameControl);
    if (game.counters.mission == 9) colourPulse(game);
    if (game.frameCount() % 10 == 0) runSpawner(game);
    updateEnemies(game);
    updateEnemyShots(game);
    updateExplosions(game);
    updatePickups(game);
    countTime(game);
    storeMessages(game);
    drawMessageLine(game);
    if (readControlByte(game) > 63) {
        game.sound.musicOn = 0;
        fadeOut(game);
        quitProgram(game);
    }
    if (readControlByte(game) & kControlPause) {
        pausePanel(game);
        game.screen = "play";
    }
    drawShipCounter(game);
    driftStars(game);
    setDisplayStart(game, d.drawPage);
}

}  // namespace zk
