#pragma once
// How the autopilot sizes up a moment of play: which target to go for, which way to
// fly to hit it, and what a frame brought (damage done, ships lost, enemies down).

#include <cstdint>

namespace zk {
struct Game;
}

namespace zk::autopilot {

// The eight courses, as ControlBytes with Fire held: Fire is never worth letting go.
inline constexpr uint8_t kCourses[8] = {0x11, 0x12, 0x14, 0x18, 0x15, 0x19, 0x1A, 0x16};

// The course that takes the ship towards its nearest standing target and lines it up
// for a shot: straight at it when level with it or in its column, slanting in
// otherwise. In the target's column it keeps out of the lanes of the guns that fire
// along it, and a target that fires across its row is shot at in runs from below or
// above, never from its row. Up when there is no target left.
uint8_t steer(const Game& game);

// The course of a demo between two wrecks it may not do yet: to a pickup in the air,
// else under a flyer to shoot it, else towards the next target without firing, so the
// ship keeps flying and shooting without wrecking ahead of time.
uint8_t patrol(const Game& game);

// Pixels between the ship and a place from which it can hit the nearest standing
// target; 0 when none stands.
int distanceToTarget(const Game& game);
// Pixels to the nearest pickup in the air; -1 when there is none.
int distanceToPickup(const Game& game);

// What a frame can be judged by, read before and after it.
struct Glance {
    int hitPointsLeft = 0;  // of every standing target, counted once per building
    int targetsLeft = 0;
    int targetsStanding = 0;  // a building of several cells counted once
    int ships = 0;            // credits counted as the ships they bring
    uint16_t enemiesActive = 0;
    uint8_t pickupsActive = 0;
    int16_t pickupX[6] = {};
    int16_t pickupY[6] = {};
    int shipX = 0;
    int32_t viewLine = 0;
    // The boss in the air: for each enemy slot that holds a part of it, the part's hit
    // points; -1 for a slot that holds none.
    int16_t bossPartHp[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
Glance glance(const Game& game);

// A flyer this sturdy (its script's hit points) is part of a boss: damage to it counts
// as damage to a target.
inline constexpr int kBossPartHitPoints = 6;

struct FrameEvents {
    int damage = 0;
    int bossFlyerDamage = 0;  // hits on the parts of a boss in the air
    int wrecked = 0;          // cells of targets
    int fallen = 0;           // targets, a building of several cells counted once
    int shipsLost = 0;
    int enemiesReleased = 0;
    int enemiesShotDown = 0;
    int pickupsTaken = 0;
    bool still = false;   // the ship neither moved across nor moved the map
    bool hidden = false;  // the ship is invisible, and so blinks
};
FrameEvents between(const Glance& before, const Glance& after, const Game& now);

}  // namespace zk::autopilot
