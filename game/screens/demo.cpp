// The attract mode: mission 1 flown by a recording while nobody plays.

#include "game/screens/demo.h"

#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/pickups.h"
#include "game/gameplay/player.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/stars.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/screens/mission_banner.h"
#include "game/screens/mission_play.h"
#include "game/state/game.h"

namespace zk {

namespace {

// One frame of the demo: the frame of play without its counters, messages, power-up
// timers, Quit and pause, ship counter and star drift. The byte read here is first seen
// by the player in the next frame.
void demoFrame(Game& game, int handle) {
    DisplayState& d = game.display;
    Dos& dos = game.machine.dos;
    d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
    copyBackground(game, game.world.scrollOffset);
    drawStars(game);
    game.keyboard.captureNextRead = true;
    updatePlayer(game);
    game.keyboard.captureNextRead = false;
    game.frameControl = game.keyboard.capturedRead;
    if (game.frameCount() % 10 == 0) runSpawner(game);
    uint8_t next = 0;
    // At the end of the file the ControlByte keeps its last value.
    if (dos.read(handle, &next, 1) == 1) game.keyboard.controlByte = next;
    updateEnemies(game);
    updateEnemyShots(game);
    updateExplosions(game);
    updatePickups(game);
    game.counters.messageText = "DEMO GAME";
    drawShadowText(game, game.counters.messageText, 124, 60, 0, 7);
    setDisplayStart(game, d.drawPage);
}

}  // namespace

void runDemo(Game& game) {
    Machine& m = game.machine;
    Dos& dos = m.dos;
    // Without a recording there is nothing to show: straight back to the title.
    if (!dos.exists(kDemoName)) return;
    game.screen = "demo";
    startMission(game, 1);
    missionBanner(game, 1);
    game.screen = "demo";
    game.sound.musicMode = kMusicSilence;
    restoreKeyboard(game);
    while (m.biosKeyWaiting()) (void)m.biosReadKey();
    const int handle = dos.open(kDemoName);
    do {
        demoFrame(game, handle);
    } while (!m.biosKeyWaiting() && readControlByte(game) <= 63);
    dos.close(handle);
    for (uint8_t i = 0; i < 8; ++i) {
        setDacEntry(game, i, 0, 0, 0);
        m.delayMs(15);
    }
    for (uint8_t i = 16; i < 24; ++i) {
        setDacEntry(game, i, 0, 0, 0);
        m.delayMs(15);
    }
    installKeyboard(game);
    game.keyboard.controlByte = 0;
    applySoundSetting(game);
}

}  // namespace zk
