// The flying enemies: each flies its cell's script, fires patterns or aimed shots,
// rams the ship and falls to the player's shots, leaving a pickup behind.

#include "game/gameplay/enemies.h"

#include <array>
#include <cstdlib>

#include "game/display/blitter.h"
#include "game/gameplay/flight_script.h"
#include "game/gameplay/world.h"
#include "game/state/counters.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

int32_t magnitude(int32_t v) {
    return std::abs(v);
}

struct PatternShot {
    uint8_t bit;
    int8_t dx, dy;  // multiples of the speed
    int16_t offX, offY;
};

// Bits from 01h upward, which is also the order in which the shots take their slots.
// The downward shot leaves one pixel right of the upward one.
constexpr std::array<PatternShot, 8> kPattern = {{
    {0x01, -1, -1, 0, 0},
    {0x02, 1, -1, 16, 0},
    {0x04, -1, 1, 0, 16},
    {0x08, 1, 1, 16, 16},
    {0x10, 0, -1, 7, 0},
    {0x20, 0, 1, 8, 16},
    {0x40, -1, 0, 0, 8},
    {0x80, 1, 0, 16, 8},
}};

constexpr uint8_t kPatternShotTemplate = 2;
constexpr uint8_t kAimedShotTemplate = 1;
constexpr uint8_t kFirstPickupTemplate = 13;

void fire(Game& game, const ObjectRecord& e, uint8_t mask, int8_t speed) {
    World& w = game.world;
    if (mask == 0) {
        uint8_t k = findFreeEnemyShot(game);
        w.enemyShots.active[k] = 1;
        ObjectRecord& shot = w.enemyShots.slot[k];
        shot = w.objectTemplates[kAimedShotTemplate];
        shot.x = i16(e.x + 8);
        shot.y = i16(e.y + 8);
        aimAtPlayer(game, shot);
        return;
    }
    for (const PatternShot& d : kPattern) {
        if (!(mask & d.bit)) continue;
        uint8_t k = findFreeEnemyShot(game);
        w.enemyShots.active[k] = 1;
        ObjectRecord& shot = w.enemyShots.slot[k];
        shot = w.objectTemplates[kPatternShotTemplate];
        shot.vx = i16(d.dx * speed);
        shot.vy = i16(d.dy * speed);
        shot.x = i16(e.x + d.offX);
        shot.y = i16(e.y + d.offY);
    }
}

// Reads commands from scriptPos until one of them sets a wait, a stop or a course.
void interpret(Game& game, ObjectRecord& e) {
    auto S = [&](int p) { return scriptByte(game.map, e.script, p); };
    int jumps = 0;
    int p = e.scriptPos;
    for (;;) {
        e.step = S(p);
        e.turnCW = 0;
        e.turnCCW = 0;
        if (e.step > 0) {
            e.vx = S(p + 1);
            e.vy = S(p + 2);
            e.scriptPos = static_cast<uint8_t>(e.scriptPos + 3);
            return;
        }
        if (e.step != kJump) break;
        // Jumps that only ever lead to jumps would never let the frame end; such a
        // script stops, as if the jump had been a stop.
        if (++jumps > kMaxJumps) return;
        e.scriptPos = static_cast<uint8_t>(S(p + 1));
        e.step = 0;
        p = e.scriptPos;
    }
    if (e.step == kFire) {
        fire(game, e, static_cast<uint8_t>(S(p + 1)), S(p + 2));
        e.step = S(p + 3);
        e.scriptPos = static_cast<uint8_t>(e.scriptPos + 4);
        p = e.scriptPos;
    }
    // A turn reached through a fire command's wait byte takes the bytes after the fire
    // command as its own, skipping the first.
    if (e.step == kTurnClockwise || e.step == kTurnCounterClockwise) {
        if (e.step == kTurnClockwise) e.turnCW = 1;
        if (e.step == kTurnCounterClockwise) e.turnCCW = 1;
        e.vx = S(p + 1);
        e.vy = S(p + 2);
        e.step = S(p + 4);
        e.scriptPos = static_cast<uint8_t>(e.scriptPos + 5);
    }
}

// One notch or more of a running turn. Its bytes lie just behind scriptPos; the limits
// are the magnitudes of the velocity the turn began with.
void turn(Game& game, ObjectRecord& e) {
    auto S = [&](int p) { return scriptByte(game.map, e.script, p); };
    int32_t rate = magnitude(S(e.scriptPos - 2));
    // A rate of 0 gives the turn no rhythm at all: it never turns.
    if (rate == 0 || e.tick % rate != 0) return;
    int32_t vyLimit = magnitude(S(e.scriptPos - 3));
    int32_t vxLimit = magnitude(S(e.scriptPos - 4));
    auto below = [](int16_t v, int32_t limit) { return magnitude(v) < limit; };

    if (e.turnCW) {
        if (e.vx < 0 && e.vy < 0) {
            if (below(e.vy, vyLimit)) e.vy = i16(e.vy - 1);
            e.vx = i16(e.vx + 1);
        }
        if (e.vx >= 0 && e.vy <= 0) {
            e.vy = i16(e.vy + 1);
            if (below(e.vx, vxLimit)) e.vx = i16(e.vx + 1);
        }
        if (e.vx <= 0 && e.vy >= 0) {  // the one growing change without a limit
            e.vy = i16(e.vy - 1);
            e.vx = i16(e.vx - 1);
        }
        if (e.vx > 0 && e.vy > 0) {
            if (below(e.vy, vyLimit)) e.vy = i16(e.vy + 1);
            e.vx = i16(e.vx - 1);
        }
    }
    if (e.turnCCW) {
        if (e.vx < 0 && e.vy < 0) {
            e.vy = i16(e.vy + 1);
            if (below(e.vx, vxLimit)) e.vx = i16(e.vx - 1);
        }
        if (e.vx >= 0 && e.vy <= 0) {
            if (below(e.vy, vyLimit)) e.vy = i16(e.vy - 1);
            e.vx = i16(e.vx - 1);
        }
        if (e.vx <= 0 && e.vy >= 0) {
            if (below(e.vy, vyLimit)) e.vy = i16(e.vy + 1);
            e.vx = i16(e.vx + 1);
        }
        if (e.vx > 0 && e.vy > 0) {
            e.vy = i16(e.vy - 1);
            if (below(e.vx, vxLimit)) e.vx = i16(e.vx + 1);
        }
    }
}

void loseShipToRam(Game& game) {
    Counters& c = game.counters;
    c.ships = i16(c.ships - 1);
    if (c.ships == 10) showMessage(game, "TEN LIVES LEFT ", 50);
    if (c.ships == 5) showMessage(game, "FIVE LIVES LEFT ", 50);
    if (c.ships == 3) showMessage(game, "THREE LIVES LEFT ", 50);
}

// Three pieces fly on with the enemy's course.
void breakUp(Game& game, const ObjectRecord& e) {
    spawnDebris(game, e.x, i16(e.y + 8), e.vx, e.vy);
    spawnDebris(game, i16(e.x + 8), e.y, e.vx, e.vy);
    spawnDebris(game, i16(e.x + 8), i16(e.y + 8), e.vx, e.vy);
}

void ram(Game& game, int k) {
    World& w = game.world;
    ObjectRecord& e = w.enemies.slot[k];
    const ObjectRecord& p = w.player;
    if (w.playerVisible == 0) return;
    if (magnitude(e.x - p.x) >= 15 || magnitude(e.y - p.y) >= 15) return;
    w.enemies.active[k] = 0;
    spawnExplosion(game, p.x, p.y, true);
    loseShipToRam(game);
    breakUp(game, e);
}

// The pickup drifts away against the enemy's last course.
void dropPickup(Game& game, const ObjectRecord& e) {
    World& w = game.world;
    uint8_t k = findFreePickup(game);
    w.pickups.active[k] = 1;
    ObjectRecord& pickup = w.pickups.slot[k];
    pickup = w.objectTemplates[kFirstPickupTemplate + random(game, 4)];
    pickup.vx = i16(-sign(e.vx));
    pickup.vy = i16(-sign(e.vy));
    pickup.y = e.y;
    pickup.x = e.x;
}

// Every shot that touches the enemy is used up, also after it has fallen in this frame;
// only the hit that brings its hit points to exactly 0 brings it down.
void takeShots(Game& game, int k) {
    World& w = game.world;
    ObjectRecord& e = w.enemies.slot[k];
    for (int j = 1; j <= 3; ++j) {
        if (w.playerShots.active[j] == 0) continue;
        ObjectRecord& shot = w.playerShots.slot[j];
        if (!boxesOverlap(shot, e)) continue;
        spawnDebris(game, e.x, e.y, e.vx, e.vy);
        w.playerShots.active[j] = 0;
        shot.y = 180;
        e.hitPoints = static_cast<uint8_t>(e.hitPoints - 1);
        if (e.hitPoints != 0) continue;
        breakUp(game, e);
        w.enemies.active[k] = 0;
        dropPickup(game, e);
    }
}

void drawEnemy(Game& game, const ObjectRecord& e) {
    game.display.shadowColour = 0;
    drawSilhouette(game, game.shipsBank, e.frame, i16(e.x + 3), i16(e.y + 3));
    game.display.shadowColour = 7;
    drawSprite(game, game.shipsBank, e.frame, e.x, e.y);
}

}  // namespace

void updateEnemies(Game& game) {
    World& w = game.world;
    for (int k = 1; k <= decltype(w.enemies)::kSize; ++k) {
        if (w.enemies.active[k] == 0) continue;
        ObjectRecord& e = w.enemies.slot[k];
        e.x = i16(e.x + e.vx);
        e.y = i16(e.y + e.vy);
        e.y = i16(e.y - w.player.vy);

        if (e.turnCW || e.turnCCW) turn(game, e);

        // An enemy that leaves, rams or falls still finishes its frame and is drawn.
        if (e.x < -20 || e.x > 320 || e.y < -100 || e.y > 250) w.enemies.active[k] = 0;

        e.tick = static_cast<uint16_t>(e.tick + 1);
        if (e.tick % e.animPeriod == 0) {
            e.frame = static_cast<uint8_t>(e.frame + 1);
            if (e.frame > e.lastFrame) e.frame = e.firstFrame;
        }

        ram(game, k);
        takeShots(game, k);

        e.tick = static_cast<uint16_t>(e.tick + 1);
        if (e.step > 0) e.step = i16(e.step - 1);
        if (e.step == 0) interpret(game, e);

        drawEnemy(game, e);
    }
}

}  // namespace zk
