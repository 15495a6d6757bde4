// The object templates, the pool finders and the two ways explosions come about.

#include <cstdlib>

#include "game/gameplay/world.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

struct TemplateRow {
    int16_t x, y;
    uint8_t animPeriod, firstFrame, lastFrame, frame, width, height, scriptPos;
};

// Sprite numbers are those of the ships bank. Template 19 starts one sprite before its
// animation range and only joins the cycle once it has advanced.
constexpr std::array<TemplateRow, kTemplateCount> kTemplateRows = {{
    {0, 0, 5, 30, 33, 30, 0, 0, 0},       // 0 explosion and debris
    {0, 0, 100, 16, 16, 16, 4, 4, 0},     // 1 aimed missile
    {0, 0, 5, 17, 20, 17, 4, 4, 0},       // 2 four-frame enemy shot
    {0, 0, 100, 21, 21, 21, 4, 4, 0},     // 3 enemy shot
    {0, 0, 100, 22, 22, 22, 4, 2, 0},     // 4 enemy shot
    {14, 15, 5, 12, 15, 12, 15, 15, 2},   // 5 flying enemies from here on
    {14, 15, 5, 23, 26, 23, 15, 15, 2},   // 6
    {14, 15, 5, 27, 30, 27, 15, 15, 2},   // 7
    {14, 15, 5, 35, 38, 35, 15, 15, 2},   // 8
    {14, 15, 5, 41, 44, 41, 15, 15, 2},   // 9
    {14, 15, 5, 45, 48, 45, 15, 15, 2},   // 10
    {14, 15, 5, 49, 52, 49, 15, 15, 2},   // 11
    {14, 15, 5, 57, 60, 57, 15, 15, 2},   // 12
    {14, 15, 5, 65, 68, 65, 10, 10, 2},   // 13 pickups 13..16
    {14, 15, 5, 69, 72, 69, 10, 10, 2},   // 14
    {14, 15, 5, 73, 76, 73, 10, 10, 2},   // 15
    {14, 15, 5, 77, 80, 77, 10, 10, 2},   // 16
    {14, 15, 5, 81, 81, 81, 16, 16, 2},   // 17 flying enemies again
    {14, 15, 5, 82, 84, 82, 16, 16, 2},   // 18
    {14, 15, 5, 86, 91, 85, 16, 16, 2},   // 19
    {14, 15, 5, 92, 95, 92, 16, 16, 2},   // 20
    {14, 15, 5, 96, 99, 96, 16, 16, 2},   // 21
    {14, 15, 5, 100, 103, 100, 8, 8, 2},  // 22
}};

template <int N, int Spare>
uint8_t firstFree(const Pool<N, Spare>& pool) {
    for (int k = 1; k <= N; ++k)
        if (pool.active[k] == 0) return static_cast<uint8_t>(k);
    // A full pool hands out the spare slot, which nobody moves or draws.
    return static_cast<uint8_t>(N + 1);
}

}  // namespace

void initTemplates(Game& game) {
    for (size_t i = 0; i < kTemplateRows.size(); ++i) {
        const TemplateRow& row = kTemplateRows[i];
        ObjectRecord t;
        t.x = row.x;
        t.y = row.y;
        t.animPeriod = row.animPeriod;
        t.firstFrame = row.firstFrame;
        t.lastFrame = row.lastFrame;
        t.frame = row.frame;
        t.width = row.width;
        t.height = row.height;
        t.scriptPos = row.scriptPos;
        t.vx = 0;
        t.vy = 0;
        t.tick = 10;
        game.world.objectTemplates[i] = t;
    }
}

uint8_t findFreeEnemyShot(const Game& game) {
    return firstFree(game.world.enemyShots);
}
uint8_t findFreeEnemy(const Game& game) {
    return firstFree(game.world.enemies);
}
uint8_t findFreeExplosion(const Game& game) {
    return firstFree(game.world.explosions);
}
uint8_t findFreePickup(const Game& game) {
    return firstFree(game.world.pickups);
}

void spawnExplosion(Game& game, int16_t x, int16_t y, bool withPlayerVelocity) {
    World& w = game.world;
    if (withPlayerVelocity) {
        // Moving with the ship keeps the blast where the ship is.
        spawnDebris(game, x, y, w.player.vx, w.player.vy);
    } else {
        spawnDebris(game, x, y, 0, 0);
    }
}

void spawnDebris(Game& game, int16_t x, int16_t y, int16_t vx, int16_t vy) {
    World& w = game.world;
    uint8_t k = findFreeExplosion(game);
    w.explosions.active[k] = 1;
    ObjectRecord& e = w.explosions.slot[k];
    e = w.objectTemplates[0];
    e.vx = vx;
    e.vy = vy;
    e.x = x;
    e.y = y;
}

int8_t sign(int16_t n) {
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}

namespace {

// One axis of the box test: the box further along must start inside the other one.
bool spansOverlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength) {
    if (a > b) return a - b < bLength;
    if (a < b) return b - a < aLength;
    return false;
}

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

bool boxesOverlap(const ObjectRecord& a, const ObjectRecord& b) {
    return spansOverlap(a.x, a.width, b.x, b.width) && spansOverlap(a.y, a.height, b.y, b.height);
}

// Along the longer axis by the ratio of the distances, one step on the other; close to
// an axis it flies straight along it at a random pace. When both axes are close, the
// level flight wins, but both numbers have been drawn.
void aimAtPlayer(Game& game, ObjectRecord& shot) {
    const ObjectRecord& p = game.world.player;
    int16_t dx = i16(p.x - shot.x);
    int16_t dy = i16(p.y - shot.y);
    if (dx == 0) dx = 1;
    if (dy == 0) dy = 1;
    int32_t ax = std::abs(static_cast<int32_t>(dx));
    int32_t ay = std::abs(static_cast<int32_t>(dy));
    if (ax > ay) {
        shot.vy = sign(dy);
        shot.vx = i16((ax / ay) * sign(dx));
    } else {
        shot.vx = sign(dx);
        shot.vy = i16((ay / ax) * sign(dy));
    }
    if (ax < 20) {
        shot.vx = 0;
        shot.vy = i16(sign(dy) * (random(game, 2) + 1));
    }
    if (ay < 20) {
        shot.vy = 0;
        shot.vx = i16(sign(dx) * (random(game, 3) + 1));
    }
    if (std::abs(static_cast<int32_t>(shot.vx)) > 3) shot.vx = i16(3 * sign(shot.vx));
    if (std::abs(static_cast<int32_t>(shot.vy)) > 3) shot.vy = i16(3 * sign(shot.vy));
}

}  // namespace zk
