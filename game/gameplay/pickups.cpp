// Pickups: what a shot-down enemy leaves behind. Touching one grants its effect with a
// rising tone sweep: an extra ship, invisibility, a bomb that clears the sky, or the
// super gun.

#include "game/gameplay/pickups.h"

#include "game/display/blitter.h"
#include "game/display/video.h"
#include "game/gameplay/world.h"
#include "game/input_sound/sound.h"
#include "game/state/counters.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

// A pickup's kind is told by the first sprite of its animation.
constexpr uint8_t kExtraShip = 65, kInvisibility = 69, kBomb = 73, kSuperGun = 77;
constexpr int16_t kMostShips = 20;

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

// Back-to-back speaker updates with nothing in between: each one is a few port writes,
// so the sweep lasts as long as those take, and the music may cut in at every tick.
void sweep(Game& game, uint16_t from, uint16_t to) {
    for (uint32_t f = from; f <= to; ++f) soundEffect(game, static_cast<uint16_t>(f));
}

void extraShip(Game& game) {
    Counters& c = game.counters;
    if (c.ships < kMostShips) c.ships = i16(c.ships + 1);
    sweep(game, 900, 3000);
    showMessage(game, "YOU PICK UP EXTRA SHIP", 50);
}

void invisibility(Game& game) {
    sweep(game, 200, 1500);
    game.world.playerVisible = 0;
    game.counters.invisibleTimer = 300;
    showMessage(game, "YOU STAND INVISIBLE", 50);
}

// Everything in the sky goes: enemies break up without leaving pickups, and every
// enemy shot vanishes. The screen flashes white for as long as the sweep sounds.
void bomb(Game& game) {
    World& w = game.world;
    for (int k = 1; k <= decltype(w.enemies)::kSize; ++k) {
        if (w.enemies.active[k] == 0) continue;
        const ObjectRecord& e = w.enemies.slot[k];
        spawnDebris(game, e.x, e.y, e.vx, e.vy);
        w.enemies.active[k] = 0;
    }
    // 255 is what the game writes; the DAC keeps its low six bits.
    setDacEntry(game, 0, 255, 255, 255);
    sweep(game, 1, 5000);
    setDacEntry(game, 0, 0, 0, 0);
    for (int k = 1; k <= decltype(w.enemyShots)::kSize; ++k) w.enemyShots.active[k] = 0;
    showMessage(game, kPraiseTexts[random(game, 5)], 50);
}

void superGun(Game& game) {
    game.world.gunLevel = 3;
    game.counters.superGunTimer = 200;
    showMessage(game, "SUPER GUN LEFT", 50);
    sweep(game, 5000, 8000);
}

void collect(Game& game, const ObjectRecord& pickup) {
    Machine& m = game.machine;
    m.disableInterrupts();
    switch (pickup.firstFrame) {
        case kExtraShip:
            extraShip(game);
            break;
        case kInvisibility:
            invisibility(game);
            break;
        case kBomb:
            bomb(game);
            break;
        case kSuperGun:
            superGun(game);
            break;
        default:
            break;  // a flying enemy's template dropped as a pickup: taken, nothing more
    }
    m.enableInterrupts();
}

void drawPickup(Game& game, const ObjectRecord& p) {
    game.display.shadowColour = 0;
    drawSilhouette(game, game.shipsBank, p.frame, i16(p.x + 3), i16(p.y + 3));
    drawSprite(game, game.shipsBank, p.frame, p.x, p.y);
    game.display.shadowColour = 7;
}

}  // namespace

void updatePickups(Game& game) {
    World& w = game.world;
    for (int k = 1; k <= decltype(w.pickups)::kSize; ++k) {
        if (w.pickups.active[k] == 0) continue;
        ObjectRecord& p = w.pickups.slot[k];
        p.x = i16(p.x + p.vx);
        p.y = i16(p.y + p.vy);
        p.y = i16(p.y - w.player.vy);
        p.tick = static_cast<uint16_t>(p.tick + 1);

        if (p.x < -20 || p.x > 325 || p.y < -100 || p.y > 250) w.pickups.active[k] = 0;

        p.tick = static_cast<uint16_t>(p.tick + 1);
        if (p.tick % p.animPeriod == 0) {
            p.frame = static_cast<uint8_t>(p.frame + 1);
            if (p.frame > p.lastFrame) p.frame = p.firstFrame;
        }

        // An invisible ship collects too.
        if (boxesOverlap(p, w.player)) {
            w.pickups.active[k] = 0;
            collect(game, p);
        }

        drawPickup(game, p);
    }
}

}  // namespace zk
