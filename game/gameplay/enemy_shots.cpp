// Turret shots, missiles and the enemies' fire share one pool. Each keeps the course it
// was given; nothing steers it after that.

#include "game/gameplay/enemy_shots.h"

#include "game/display/blitter.h"
#include "game/gameplay/world.h"
#include "game/state/counters.h"
#include "game/state/game.h"

namespace zk {

namespace {

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

void loseShipToShot(Game& game) {
    Counters& c = game.counters;
    c.ships = i16(c.ships - 1);
    if (c.ships == 10) showMessage(game, "YOU HAVE ONLY TEN SHIPS ", 50);
    if (c.ships == 5) showMessage(game, "YOU HAVE ONLY FIVE SHIPS", 50);
    if (c.ships == 3) showMessage(game, "YOU HAVE ONLY THREE SHIPS ", 50);
}

// Shots are solid shapes in colour 7 with a black shadow; their own colours never show.
void drawShot(Game& game, const ObjectRecord& s) {
    game.display.shadowColour = 0;
    drawSilhouette(game, game.shipsBank, s.frame, i16(s.x + 3), i16(s.y + 3));
    game.display.shadowColour = 7;
    drawSilhouette(game, game.shipsBank, s.frame, s.x, s.y);
}

}  // namespace

void updateEnemyShots(Game& game) {
    World& w = game.world;
    const ObjectRecord& player = w.player;
    for (int k = 1; k <= decltype(w.enemyShots)::kSize; ++k) {
        if (w.enemyShots.active[k] == 0) continue;
        ObjectRecord& s = w.enemyShots.slot[k];
        s.x = i16(s.x + s.vx);
        s.y = i16(s.y + s.vy);
        s.y = i16(s.y - player.vy);
        s.tick = static_cast<uint16_t>(s.tick + 1);

        // A shot that leaves still finishes its frame and is drawn once more.
        if (s.x < -20 || s.x > 325 || s.y < -100 || s.y > 250) w.enemyShots.active[k] = 0;

        // Two ticks a frame: a pattern shot changes its sprite every fifth frame.
        s.tick = static_cast<uint16_t>(s.tick + 1);
        if (s.tick % s.animPeriod == 0) {
            s.frame = static_cast<uint8_t>(s.frame + 1);
            if (s.frame > s.lastFrame) s.frame = s.firstFrame;
        }

        if (w.playerVisible != 0 && boxesOverlap(s, player)) {
            w.enemyShots.active[k] = 0;
            spawnExplosion(game, player.x, player.y, true);
            loseShipToShot(game);
        }

        drawShot(game, s);
    }
}

}  // namespace zk
