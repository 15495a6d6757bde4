#include "tools/autopilot/steering.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "game/gameplay/mission_map.h"
#include "game/state/game.h"

namespace zk::autopilot {

namespace {

constexpr uint8_t kUp = 0x01, kDown = 0x02, kRight = 0x04, kLeft = 0x08, kFire = 0x10;

constexpr uint8_t kGunUp = 0x10, kGunDown = 0x20;
// A gun's straight-up and straight-down shots leave its block 11 pixels from the left.
constexpr int kGunLaneOffset = 11;
constexpr int kShipWidth = 16;
// Where the ship can stand: the game pushes it back inside these.
constexpr int kShipLeftmost = 2, kShipRightmost = 305;
// How far off its aim the ship may drift before it steers back, at most.
constexpr int kMostSlack = 6;

struct Aim {
    int dx = 0;            // from the ship to the aim point, pixels
    int dy = 0;            // map lines, positive when the target lies below the ship
    int slack = 0;         // pixels either side of dx that hit as well and stay out of fire
    bool keepOff = false;  // the target fires across its row: shoot from a distance
    bool found = false;
};

constexpr uint8_t kGunAcross = 0xCF;  // left, right and the four slants
// A target that fires across its row is shot at from between these distances (map
// lines, centre to centre): the ship runs in to the near one firing, turns back, and
// runs in again from the far one, out of the reach of its fire across the row. A
// shot of the ship reaches some 110 lines.
constexpr int kNearRun = 32, kFarRun = 80;

// How far the ship is from where it can shoot at a target `ay` lines off.
int runDistance(int ay, bool keepOff) {
    if (!keepOff) return ay;
    if (ay < kNearRun) return kNearRun - ay;
    return std::max(0, ay - kFarRun);
}

// A standing gun whose shots fly straight along a column: those are the shots that meet
// a ship flying up or down a column to shoot at a target.
struct Gun {
    int row = 0;
    int x = 0;          // of its block
    int shotWidth = 0;  // of its shots' box
    uint8_t dirs = 0;   // kGunUp, kGunDown
};

std::vector<Gun> columnGuns(const Game& game) {
    const MissionMap& map = game.map;
    std::vector<Gun> guns;
    for (int c = 1; c <= kCells; ++c) {
        const auto dirs = static_cast<uint8_t>(map.cellShotDirs[c] & (kGunUp | kGunDown));
        if (dirs == 0 || map.cellHitPoints[c] <= 0) continue;
        const int t = map.cellShotTemplate[c];
        if (t < 0 || t >= kTemplateCount) continue;  // such a turret fires nothing
        guns.push_back({(c - 1) / kMapColumns, 32 * ((c - 1) % kMapColumns),
                        game.world.objectTemplates[static_cast<size_t>(t)].width, dirs});
    }
    return guns;
}

struct Span {
    int lo = 0, hi = 0;  // inclusive
};

// The ship x from which to shoot at the target in column `col`, row `row`, flying along
// the column from the ship's row. The ship's shot leaves from its x and finds its cell by
// its own x, so a shot hits column c from any ship x in 32c..32c+31; of those, the ship
// keeps out of the lanes of the guns that fire along the column towards it (from the
// row above the target, which fires as soon as the ship is in range, down to the ship),
// and takes the middle of the widest stretch that is left.
// `lanes` is room to work in.
Span firingStretch(int col, int row, int shipRow, const std::vector<Gun>& guns,
                   std::vector<Span>& lanes) {
    const Span column{std::max(32 * col, kShipLeftmost), std::min(32 * col + 31, kShipRightmost)};
    lanes.clear();
    const bool fromBelow = shipRow >= row;
    for (const Gun& g : guns) {
        const bool facing = fromBelow ? (g.dirs & kGunDown) && g.row >= row - 1 && g.row <= shipRow
                                      : (g.dirs & kGunUp) && g.row <= row + 1 && g.row >= shipRow;
        if (!facing) continue;
        // The ship's box meets a shot's box when they overlap by a pixel.
        const int shotX = g.x + kGunLaneOffset;
        lanes.push_back({shotX - kShipWidth + 1, shotX + g.shotWidth - 1});
    }
    std::sort(lanes.begin(), lanes.end(), [](Span a, Span b) { return a.lo < b.lo; });
    Span widest{column.lo, column.lo - 1};
    int from = column.lo;
    auto consider = [&](int to) {
        if (to - from > widest.hi - widest.lo) widest = {from, to};
    };
    for (const Span& lane : lanes) {
        if (lane.hi < from) continue;
        if (lane.lo > column.hi) break;
        consider(std::min(lane.lo - 1, column.hi));
        from = std::max(from, lane.hi + 1);
    }
    consider(column.hi);
    // A column that is all lanes: its middle, with the usual slack.
    return widest.hi >= widest.lo ? widest : column;
}

Aim nearestTarget(const Game& game) {
    const World& w = game.world;
    const MissionMap& map = game.map;
    const int shipX = w.player.x;
    const int shipLine = w.viewLine + w.player.y + 8;
    const int shipRow = shipLine / 32;
    const std::vector<Gun> guns = columnGuns(game);
    std::vector<Span> lanes;
    lanes.reserve(guns.size());
    Aim best;
    int bestCost = std::numeric_limits<int>::max();
    for (int c = 1; c <= kCells; ++c) {
        if (map.cellHitPoints[c] <= 0) continue;
        const int col = (c - 1) % kMapColumns;
        const int row = (c - 1) / kMapColumns;
        const Span s = firingStretch(col, row, shipRow, guns, lanes);
        const int dx = (s.lo + s.hi) / 2 - shipX;
        const int dy = 32 * row + 16 - shipLine;
        const bool keepOff = (map.cellShotDirs[c] & kGunAcross) != 0;
        const int cost = std::max(std::abs(dx), runDistance(std::abs(dy), keepOff));
        if (cost < bestCost) {
            bestCost = cost;
            best = {dx, dy, std::clamp((s.hi - s.lo) / 2, 1, kMostSlack), keepOff, true};
        }
    }
    return best;
}

// From the ship to an object, pixels.
struct Offset {
    int dx = 0, dy = 0;
    int distance() const { return std::max(std::abs(dx), std::abs(dy)); }
};

// The active object of a pool nearest the ship; the first of equals.
template <typename Pool>
std::optional<Offset> nearestIn(const Pool& pool, const ObjectRecord& ship) {
    std::optional<Offset> best;
    for (int i = 1; i <= Pool::kSize; ++i) {
        if (!pool.active[i]) continue;
        const Offset o{pool.slot[i].x - ship.x, pool.slot[i].y - ship.y};
        if (!best || o.distance() < best->distance()) best = o;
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
    if (aim.keepOff) {
        const uint8_t away = towards == kUp ? kDown : kUp;
        const int vy = game.world.player.vy;
        const bool closing = (towards == kUp && vy < 0) || (towards == kDown && vy > 0);
        const bool retreating = vy != 0 && !closing;
        const bool back = ay < kNearRun || (retreating && ay < kFarRun);
        const uint8_t vertical = back ? away : towards;
        if (ax <= aim.slack) return static_cast<uint8_t>(vertical | kFire);
        return static_cast<uint8_t>(vertical | sideOf(aim.dx) | kFire);
    }
    if (ay <= 10) return static_cast<uint8_t>((aim.dx == 0 ? kUp : sideOf(aim.dx)) | kFire);
    if (ax <= aim.slack) return static_cast<uint8_t>(towards | kFire);
    if (ay > ax + 24) return static_cast<uint8_t>(towards | sideOf(aim.dx) | kFire);
    return static_cast<uint8_t>(sideOf(aim.dx) | kFire);
}

uint8_t patrol(const Game& game) {
    const World& w = game.world;
    // A pickup: straight for it.
    if (const std::optional<Offset> p = nearestIn(w.pickups, w.player)) {
        int c = kFire;
        if (std::abs(p->dx) > 4) c |= sideOf(p->dx);
        if (std::abs(p->dy) > 4) c |= p->dy > 0 ? kDown : kUp;
        return static_cast<uint8_t>(c == kFire ? kUp | kFire : c);
    }
    // A flyer: line up below it and fire upwards.
    if (const std::optional<Offset> e = nearestIn(w.enemies, w.player)) {
        if (std::abs(e->dx) <= 6) return static_cast<uint8_t>(e->dy < 0 ? kUp | kFire : kDown);
        return static_cast<uint8_t>(sideOf(e->dx) | (e->dy < -40 ? kFire : 0));
    }
    return static_cast<uint8_t>(steer(game) & ~kFire);
}

int distanceToTarget(const Game& game) {
    const Aim aim = nearestTarget(game);
    if (!aim.found) return 0;
    return std::max(std::abs(aim.dx), runDistance(std::abs(aim.dy), aim.keepOff));
}

int distanceToPickup(const Game& game) {
    const std::optional<Offset> p = nearestIn(game.world.pickups, game.world.player);
    return p ? p->distance() : -1;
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
        ++g.targetsStanding;
    }
    g.targetsLeft = game.counters.targetsLeft;
    g.ships = game.counters.ships + 20 * game.counters.credits;
    g.shipX = w.player.x;
    g.viewLine = w.viewLine;
    for (int i = 1; i <= decltype(w.enemies)::kSize; ++i) {
        if (!w.enemies.active[i]) continue;
        g.enemiesActive = static_cast<uint16_t>(g.enemiesActive | 1 << i);
        const ObjectRecord& e = w.enemies.slot[i];
        if (e.script >= 1 && e.script <= kCells &&
            static_cast<uint8_t>(map.flightScripts[e.script][1]) >= kBossPartHitPoints)
            g.bossPartHp[i] = e.hitPoints;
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
    for (int i = 1; i <= decltype(now.world.enemies)::kSize; ++i) {
        if (before.bossPartHp[i] < 0) continue;
        // A part still there has lost what it was hit for; one gone with no hit points
        // left (or wrapped by a hit after its last) was shot down; one gone whole left.
        const int hp = now.world.enemies.slot[i].hitPoints;
        if (after.bossPartHp[i] >= 0)
            e.bossFlyerDamage += std::max(0, before.bossPartHp[i] - after.bossPartHp[i]);
        else if (hp == 0 || hp > before.bossPartHp[i])
            e.bossFlyerDamage += before.bossPartHp[i];
    }
    e.wrecked = std::max(0, before.targetsLeft - after.targetsLeft);
    e.fallen = std::max(0, before.targetsStanding - after.targetsStanding);
    e.still = before.shipX == after.shipX && before.viewLine == after.viewLine;
    e.hidden = now.world.playerVisible == 0;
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
