/*
 * Copies the state that earlier play leaves behind between a Game and a RunStart. captureRunStart
 * and applyRunStart touch the same fields in opposite directions, so a field added to one belongs
 * in the other, and in encodeRun and parseRun too.
 */
#include "kit/runs/run_start.h"

#include "game/state/game.h"

namespace zk {

RunStart captureRunStart(const Game& game) {
    const World& w = game.world;
    RunStart s;
    s.seed = game.random.seed;
    s.credits = game.counters.credits;
    s.lastControl = w.lastControl;
    s.reloadTimer = w.reloadTimer;
    s.spawnTick = w.spawnTick;
    s.superGunTimer = game.counters.superGunTimer;
    for (size_t j = 0; j < s.shots.size(); ++j) {
        // The game's shot slots count from 1, so slot 1 is shots[0].
        const int slot = static_cast<int>(j) + 1;
        // An idle slot keeps RunShot's zeros, so old values in its record cannot make two equal
        // starts compare as different.
        if (!w.playerShots.active[slot]) continue;
        const ObjectRecord& r = w.playerShots.slot[slot];
        s.shots[j] = RunShot{true, r.x, r.y, r.vx, r.vy, r.frame, r.tick};
    }
    for (size_t c = 1; c < s.cooldown.size(); ++c) s.cooldown[c] = w.cellCooldown[c];
    return s;
}

void applyRunStart(Game& game, const RunStart& s) {
    World& w = game.world;
    game.random.seed = s.seed;
    game.counters.credits = s.credits;
    w.lastControl = s.lastControl;
    w.reloadTimer = s.reloadTimer;
    w.spawnTick = s.spawnTick;
    game.counters.superGunTimer = s.superGunTimer;
    for (size_t j = 0; j < s.shots.size(); ++j) {
        const int slot = static_cast<int>(j) + 1;
        const RunShot& shot = s.shots[j];
        // Written for idle shots too, so a shot the target game had in flight does not survive.
        w.playerShots.active[slot] = shot.active ? 1 : 0;
        if (!shot.active) continue;
        // The rest of a shot's record (its size) is the one startup gave every shot.
        ObjectRecord& r = w.playerShots.slot[slot];
        r.x = shot.x;
        r.y = shot.y;
        r.vx = shot.vx;
        r.vy = shot.vy;
        r.frame = shot.frame;
        r.tick = shot.tick;
    }
    // Zeros are copied as well, which clears cells the target game had cooling.
    for (size_t c = 1; c < s.cooldown.size(); ++c) w.cellCooldown[c] = s.cooldown[c];
}

}  // namespace zk
