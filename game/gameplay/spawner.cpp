// The map fights back: the cells around the view release flying enemies, fire their
// turrets and launch aimed missiles, each at its own rate.

#include "game/gameplay/spawner.h"

#include <array>
#include <cstdlib>

#include "game/gameplay/world.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

struct TurretDirection {
    uint8_t bit;
    int8_t dx, dy;       // multiples of the cell's shot speed
    int16_t offX, offY;  // where the shot leaves the cell's block
};

// In bit order, which is also the order in which the shots take their slots.
constexpr std::array<TurretDirection, 8> kTurretDirections = {{
    {0x01, -1, -1, 0, 0},
    {0x02, 1, -1, 25, 0},
    {0x04, -1, 1, 0, 25},
    {0x08, 1, 1, 25, 25},
    {0x10, 0, -1, 11, 0},
    {0x20, 0, 1, 11, 25},
    {0x40, -1, 0, 0, 14},
    {0x80, 1, 0, 25, 14},
}};

constexpr int8_t kLastShotTemplate = 4;
constexpr int kWindowCells = 61;

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

bool validTemplate(int t) {
    return t >= 0 && t < kTemplateCount;
}

void releaseEnemy(Game& game, int c, int16_t x, int16_t y) {
    World& w = game.world;
    const auto& script = game.map.flightScripts[c];
    // A template number past the table comes as the map has it; the old code read on
    // past the table's end. Such a cell releases nothing.
    if (!validTemplate(script[0])) return;
    uint8_t k = findFreeEnemy(game);
    w.enemies.active[k] = 1;
    w.cellCooldown[c] = 10;
    ObjectRecord& e = w.enemies.slot[k];
    e = w.objectTemplates[static_cast<size_t>(script[0])];
    e.x = i16(x + 8);
    e.y = i16(y + 8);
    e.hitPoints = static_cast<uint8_t>(script[1]);
    e.script = i16(c);
    e.step = 0;
    spawnExplosion(game, x, y, false);  // the hatch flashes open
}

void fireTurret(Game& game, int c, int16_t x, int16_t y) {
    World& w = game.world;
    const MissionMap& map = game.map;
    int t = map.cellShotTemplate[c];
    // Likewise a turret whose shot template lies past the table fires nothing.
    if (!validTemplate(t)) return;
    int16_t s = map.cellShotSpeed[c];
    for (const TurretDirection& d : kTurretDirections) {
        if (!(map.cellShotDirs[c] & d.bit)) continue;
        uint8_t k = findFreeEnemyShot(game);
        w.enemyShots.active[k] = 1;
        ObjectRecord& shot = w.enemyShots.slot[k];
        shot = w.objectTemplates[static_cast<size_t>(t)];
        shot.vx = i16(d.dx * s);
        shot.vy = i16(d.dy * s);
        shot.x = i16(x + d.offX);
        shot.y = i16(y + d.offY);
    }
}

void fireMissile(Game& game, int16_t x, int16_t y) {
    World& w = game.world;
    uint8_t k = findFreeEnemyShot(game);
    ObjectRecord& missile = w.enemyShots.slot[k];
    missile = w.objectTemplates[1];
    w.enemyShots.active[k] = 1;
    missile.x = i16(x + 14);
    missile.y = i16(y + 14);
    aimAtPlayer(game, missile);
}

}  // namespace

void runSpawner(Game& game) {
    World& w = game.world;
    MissionMap& map = game.map;
    w.spawnTick = static_cast<uint8_t>(w.spawnTick + 1);

    // The window starts at the last cell of the block row above the view's top line.
    int16_t firstCell = w.viewLine > 0 ? i16((w.viewLine / 32) * 10) : 1;
    if (firstCell < 1) firstCell = 1;
    int16_t subRow = w.scrollOffset >= 20000 ? i16(w.viewLine % 32) : 0;

    for (int c = firstCell; c < firstCell + kWindowCells; ++c) {
        if (c < 1 || c > kCells) continue;
        if (w.cellCooldown[c] > 0) w.cellCooldown[c] -= 1;

        bool releases = map.flightScripts[c][0] > kLastShotTemplate;
        if (map.cellShotDirs[c] == 0 && !releases && map.cellMissile[c] == 0) continue;
        if (w.spawnTick % (map.cellRate[c] + 1) != 0) continue;

        // Rows are counted from the cell before firstCell, so the first cell of a row
        // takes the row of the cell before it; the turrets have always aimed that way.
        int32_t t = (c - 1 - firstCell) / 10;
        int16_t x = i16(32 * ((c - 1) % 10));
        int16_t y = i16(32 * t - subRow + w.linesAboveMap + w.player.vy);

        if (releases && w.cellCooldown[c] == 0) releaseEnemy(game, c, x, y);

        // Turrets and missiles belong to a standing ground target.
        if (map.cellHitPoints[c] <= 0) continue;
        if (map.cellShotDirs[c] != 0 || map.cellMissile[c] != 0) soundEffect(game, 50);
        fireTurret(game, c, x, y);
        if (map.cellMissile[c] != 0) fireMissile(game, x, y);
    }
}

}  // namespace zk
