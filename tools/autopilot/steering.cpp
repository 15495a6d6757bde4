#include "tools/autopilot/steering.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "shell/game.h"

namespace zk::autopilot {

namespace {

constexpr uint8_t kUp = 0x01, kDown = 0x02, kRight = 0x04, kLeft = 0x08, kFire = 0x10;

// The ship's shot leaves from playerX and finds its cell by its own x, so a shot hits
// column c from any playerX in 32c..32c+31; the middle of that leaves room to drift.
constexpr int kColumnAim = 12;

struct Aim {
    int dx = 0;  // from the ship to the aim point, pixels
    int dy = 0;  // map lines, positive when the target lies below the ship
    bool found = false;
};

Aim nearestTarget(const Game& game) {
    const World& w = game.world;
    const MissionMap& map = game.map;
    const int shipX = w.player.x;
    const int shipLine = w.viewLine + w.player.y + 8;
    Aim best;
    int bestCost = std::numeric_limits<int>::max();
    for (int c = 1; c <= kCells; ++c) {
        if (map.cellHitPoints[c] <= 0) continue;
        const int col = (c - 1) % kMapColumns;
        const int row = (c - 1) / kMapColumns;
        const int dx = 32 * col + kColumnAim - shipX;
        const int dy = 32 * row + 16 - shipLine;
        const int cost = std::max(std::abs(dx), std::abs(dy));
        if (cost < bestCost) {
            bestCost = cost;
            best = {dx, dy, true};
        }
    }
    return best;
}

int sideOf(int d) {
    return d > 0 ? kRight : kLeft;
}

}  // namespace

uint8_t steer(const Game& game) {
    const Aim aim = nearestTarget(game);
    if (!aim.found) return kUp | kFire;
    const int ax = std::abs(aim.dx);
    const int ay = std::abs(aim.dy);
    const uint8_t towards = aim.dy > 0 ? kDown : kUp;
    if (ay <= 10) return static_cast<uint8_t>((aim.dx == 0 ? kUp : sideOf(aim.dx)) | kFire);
    if (ax <= 6) return static_cast<uint8_t>(towards | kFire);
    if (ay > ax + 24) return static_cast<uint8_t>(towards | sideOf(aim.dx) | kFire);
    return static_cast<uint8_t>(sideOf(aim.dx) | kFire);
}

int distanceToTarget(const Game& game) {
    const Aim aim = nearestTarget(game);
    if (!aim.found) return 0;
    return std::max(std::abs(aim.dx), std::abs(aim.dy));
}

int distanceToPickup(const Game& game) {
    const World& w = game.world;
    int best = -1;
    for (int i = 1; i <= decltype(w.pickups)::kSize; ++i) {
        if (!w.pickups.active[i]) continue;
        const ObjectRecord& p = w.pickups.slot[i];
        const int d = std::max(std::abs(p.x - w.player.x), std::abs(p.y - w.player.y));
        if (best < 0 || d < best) best = d;
    }
    return best;
}

Glance glance(const Game& game) {
    const MissionMap& map = game.map;
    const World& w = game.world;
    Glance g;
    for (int c = 1; c <= kCells; ++c) {
        const int hp = map.cellHitPoints[c];
        if (hp <= 0) continue;
        // A building's parts fall with its master; only the master's points count.
        if (map.cellLink[c] != 0 && map.cellLink[c] != c) continue;
        g.hitPointsLeft += hp;
    }
    g.targetsLeft = game.counters.targetsLeft;
    g.ships = game.counters.ships + 20 * game.counters.credits;
    for (int i = 1; i <= decltype(w.enemies)::kSize; ++i) {
        if (w.enemies.active[i]) g.enemiesActive = static_cast<uint16_t>(g.enemiesActive | 1 << i);
    }
    for (int i = 1; i <= decltype(w.pickups)::kSize; ++i) {
        if (!w.pickups.active[i]) continue;
        g.pickupsActive = static_cast<uint8_t>(g.pickupsActive | 1 << i);
        g.pickupX[i] = w.pickups.slot[i].x;
        g.pickupY[i] = w.pickups.slot[i].y;
    }
    return g;
}

FrameEvents between(const Glance& before, const Glance& after, const Game& now) {
    FrameEvents e;
    e.damage = std::max(0, before.hitPointsLeft - after.hitPointsLeft);
    e.wrecked = std::max(0, before.targetsLeft - after.targetsLeft);
    e.shipsLost = std::max(0, before.ships - after.ships);
    e.enemiesReleased =
        std::popcount(static_cast<unsigned>(after.enemiesActive & ~before.enemiesActive));
    e.enemiesShotDown =
        std::popcount(static_cast<unsigned>(after.pickupsActive & ~before.pickupsActive));
    const ObjectRecord& p = now.world.player;
    for (int i = 1; i <= 5; ++i) {
        const bool gone = (before.pickupsActive >> i & 1) && !(after.pickupsActive >> i & 1);
        // A pickup that vanishes next to the ship was taken; one that drifted off was not.
        if (gone && std::abs(before.pickupX[i] - p.x) < 24 &&
            std::abs(before.pickupY[i] - p.y) < 24)
            ++e.pickupsTaken;
    }
    return e;
}

}  // namespace zk::autopilot
