// When the ships and the credits are gone.

#include "game/screens/game_over_screen.h"

#include "game/display/palette.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "game/gameplay/explosions.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/stars.h"
#include "game/gameplay/world.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

// Both loops below start a frame with this and end it with setDisplayStart, so a frame is built on
// one page while the other is shown.
void flipAndCopy(Game& game) {
    DisplayState& d = game.display;
    d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
    copyBackground(game, game.world.scrollOffset);
    drawStars(game);
}

// The view line that the player's update would work out, which the enemies use.
void placeView(Game& game) {
    // updatePlayer is not called on this screen, so this has to run before updateEnemies. The
    // result can be negative: offset 56000 gives 900, offset 18000 gives -50.
    game.world.viewLine = static_cast<int32_t>(game.world.scrollOffset / 40) - 500;
}

}  // namespace

void gameOverScreen(Game& game) {
    World& w = game.world;
    ObjectRecord& p = w.player;
    game.screen = "game over";
    game.sound.musicMode = kMusicSilence;
    game.sound.effectsOn = 1;
    p.vx = 0;
    p.vy = 0;
    spawnExplosion(game, static_cast<int16_t>(p.x + 8), static_cast<int16_t>(p.y + 8), false);
    // Saved before the ship is moved away, so that the thirty bursts below still appear around the
    // place where it was.
    const int16_t px = p.x;
    const int16_t py = p.y;
    // Far off the screen the ship is out of every hit test.
    p.x = 500;
    p.y = 500;

    for (int frame = 0; frame < 30; ++frame) {
        flipAndCopy(game);
        placeView(game);
        game.frameCount() = static_cast<uint16_t>(game.frameCount() + 1);
        const auto dx = static_cast<int16_t>(random(game, 15));
        const auto dy = static_cast<int16_t>(random(game, 15));
        spawnExplosion(game, static_cast<int16_t>(px + dx), static_cast<int16_t>(py + dy), true);
        if (game.frameCount() % 10 == 0) runSpawner(game);
        updateEnemyShots(game);
        updateEnemies(game);
        updateExplosions(game);
        setDisplayStart(game, game.display.drawPage);
    }

    // Waits until a key still held from play is let go; otherwise the next loop could end before
    // GAME OVER is drawn once.
    while (readControlByte(game) != 0) {
    }
    while (readControlByte(game) == 0) {
        flipAndCopy(game);
        game.display.shadowColour = 0;
        placeView(game);
        game.frameCount() = static_cast<uint16_t>(game.frameCount() + 1);
        if (game.frameCount() % 20 == 0) runSpawner(game);
        updateEnemyShots(game);
        updateEnemies(game);
        updateExplosions(game);
        // Set again because the object updates above can leave another shadow colour behind.
        game.display.shadowColour = 0;
        drawBigText(game, "GAME OVER", 60);
        setDisplayStart(game, game.display.drawPage);
    }
    fadeOut(game);
    // Replaces the forced effectsOn with the player's own setting; the tunes stay quiet because
    // musicMode is still kMusicSilence.
    applySoundSetting(game);
}

}  // namespace zk
