// The flying enemies: their flight scripts, turns, fire, rams and the shots that bring
// them down.

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "game/gameplay/enemies.h"
#include "game/gameplay/flight_script.h"
#include "mission_fixture.h"

namespace zk {
namespace {

uint32_t nextSeed(uint32_t s) {
    return s * 134775813u + 1u;
}

struct EnemyRig : test::GameplayRig {
    Game& g() { return *game; }
    World& w() { return game->world; }
    ObjectRecord& enemy(int k = 1) { return game->world.enemies.slot[k]; }

    EnemyRig() {
        w().player.x = 150;
        w().player.y = 75;
        w().player.vy = 0;
        w().player.width = 16;
        w().player.height = 16;
        w().playerVisible = 1;
        g().counters.ships = 8;
    }
    // Cell c's script: template 5, 1 hit point, then the command bytes from position 2.
    void script(int c, std::initializer_list<int> commands) {
        auto& s = game->map.flightScripts[c];
        s.fill(0);
        s[0] = 5;
        s[1] = 1;
        int p = 2;
        for (int b : commands) s[static_cast<size_t>(p++)] = static_cast<int8_t>(b);
    }
    // An enemy as the spawner releases it, far from the ship.
    ObjectRecord& release(int c, int16_t x = 40, int16_t y = 20, int k = 1) {
        w().enemies.active[k] = 1;
        ObjectRecord& e = enemy(k);
        e = w().objectTemplates[static_cast<size_t>(game->map.flightScripts[c][0])];
        e.x = x;
        e.y = y;
        e.hitPoints = static_cast<uint8_t>(game->map.flightScripts[c][1]);
        e.script = static_cast<int16_t>(c);
        e.step = 0;
        return e;
    }
    int count(const auto& pool) {
        int n = 0;
        for (int k = 1; k <= std::remove_reference_t<decltype(pool)>::kSize; ++k)
            n += pool.active[k];
        return n;
    }
    std::pair<int, int> velocity(int k = 1) { return {enemy(k).vx, enemy(k).vy}; }
};

TEST(FlightScript, StraightFlightThenOnForGood) {
    EnemyRig rig;
    rig.script(7, {5, 2, 0, 0});
    ObjectRecord& e = rig.release(7);
    rig.w().player.vy = -3;  // the ground scrolls down 3 lines a frame

    updateEnemies(rig.g());  // moves with the template's zero velocity, then reads
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, 23);
    EXPECT_EQ(e.step, 5);
    EXPECT_EQ(e.scriptPos, 5);
    for (int frame = 1; frame <= 5; ++frame) {
        updateEnemies(rig.g());
        EXPECT_EQ(e.x, 40 + 2 * frame);
        EXPECT_EQ(e.y, 23 + 3 * frame);
    }
    // The fifth of them read the 0 at position 5, which is read again in every frame.
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(e.scriptPos, 5);
    for (int frame = 0; frame < 20; ++frame) updateEnemies(rig.g());
    EXPECT_EQ(rig.velocity(), std::make_pair(2, 0));
    EXPECT_EQ(e.x, 40 + 2 * 25);
    EXPECT_EQ(e.tick, 10 + 2 * 26);
}

TEST(FlightScript, AJumpActsInTheSameFrame) {
    EnemyRig rig;
    // 2: jump to 10; 4: fly; 10: fly (3, -1) for 4 frames.
    rig.script(9, {-1, 10, 1, 9, 9, 0, 0, 0, 4, 3, -1});
    ObjectRecord& e = rig.release(9);
    updateEnemies(rig.g());
    EXPECT_EQ(rig.velocity(), std::make_pair(3, -1));
    EXPECT_EQ(e.step, 4);
    EXPECT_EQ(e.scriptPos, 13);
}

TEST(FlightScript, FireByMaskThenWait) {
    EnemyRig rig;
    rig.script(4, {2, 1, 1, -2, 0x30, 3, 10, 0});
    ObjectRecord& e = rig.release(4);
    updateEnemies(rig.g());
    updateEnemies(rig.g());
    updateEnemies(rig.g());  // the flight ends and the fire command is read
    EXPECT_EQ(e.x, 42);
    EXPECT_EQ(e.y, 22);
    const auto& shots = rig.w().enemyShots;
    ASSERT_EQ(rig.count(shots), 2);
    EXPECT_EQ(shots.slot[1].x, 42 + 7);  // straight up
    EXPECT_EQ(shots.slot[1].y, 22);
    EXPECT_EQ(shots.slot[1].vx, 0);
    EXPECT_EQ(shots.slot[1].vy, -3);
    EXPECT_EQ(shots.slot[2].x, 42 + 8);  // straight down
    EXPECT_EQ(shots.slot[2].y, 22 + 16);
    EXPECT_EQ(shots.slot[2].vy, 3);
    EXPECT_EQ(shots.slot[1].firstFrame, 17);  // the four-frame pattern shot
    EXPECT_EQ(e.step, 10);
    // The course is kept for the ten frames of the wait.
    for (int frame = 1; frame <= 10; ++frame) updateEnemies(rig.g());
    EXPECT_EQ(e.x, 52);
    EXPECT_EQ(e.step, 0);
    EXPECT_EQ(rig.count(shots), 2);
}

TEST(FlightScript, AimedShotsAndTheirDraws) {
    struct Case {
        int dx, dy;  // from the shot to the ship
        int vx, vy;
        int draws;  // 0, or 2 for random(2)
    };
    for (Case c : {Case{100, 30, 3, 1, 0}, Case{40, 100, 1, 2, 0}, Case{5, 100, 0, 0, 2}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EnemyRig rig;
        rig.script(3, {-2, 0, 0, -5});
        rig.release(3, 40, 20);
        rig.w().player.x = static_cast<int16_t>(48 + c.dx);
        rig.w().player.y = static_cast<int16_t>(28 + c.dy);
        rig.g().random.seed = 777;
        updateEnemies(rig.g());
        const ObjectRecord& shot = rig.w().enemyShots.slot[1];
        ASSERT_EQ(rig.w().enemyShots.active[1], 1);
        EXPECT_EQ(shot.firstFrame, 16);
        EXPECT_EQ(shot.x, 48);
        EXPECT_EQ(shot.y, 28);
        int vy = c.vy;
        uint32_t seed = 777;
        if (c.draws == 2) {
            seed = nextSeed(seed);
            vy = static_cast<int>((seed >> 16) % 2 + 1);
        }
        EXPECT_EQ(rig.g().random.seed, seed);
        EXPECT_EQ(shot.vx, c.vx);
        EXPECT_EQ(shot.vy, vy);
    }
}

// Turns run while the script waits; tick is even at the test, so rate 1 turns every
// frame.
std::vector<std::pair<int, int>> turnPath(int command, int vx, int vy, int rate, int frames) {
    EnemyRig rig;
    rig.script(6, {command, vx, vy, rate, 100});
    rig.release(6);
    updateEnemies(rig.g());
    std::vector<std::pair<int, int>> path{rig.velocity()};
    for (int i = 0; i < frames; ++i) {
        updateEnemies(rig.g());
        path.push_back(rig.velocity());
    }
    return path;
}

TEST(FlightScript, AClockwiseTurnGoesRoundWithinItsLimits) {
    std::vector<std::pair<int, int>> expected = {{2, 2},  {1, 2},   {0, 2},   {-1, 1},
                                                 {-2, 0}, {-3, -1}, {-2, -2}, {-1, -2},
                                                 {1, -1}, {2, 0},   {1, 2}};
    EXPECT_EQ(turnPath(-3, 2, 2, 1, 10), expected);
}

TEST(FlightScript, ACounterClockwiseTurnHasItsOwnShape) {
    // Its limits sit on other rows than the clockwise turn's, so it is no mirror image:
    // (-2, -1) to (-1, 1) takes rows 1 and 3 in one frame.
    std::vector<std::pair<int, int>> path = turnPath(-4, 2, -2, 1, 9);
    std::vector<std::pair<int, int>> expected = {{2, -2}, {1, -2}, {0, -2}, {-1, -2}, {-2, -1},
                                                 {-1, 1}, {0, 2},  {2, 1},  {2, 0},   {1, -1}};
    EXPECT_EQ(path, expected);
}

TEST(FlightScript, RatesCountEvenTicks) {
    // Rate 3 turns every third frame, rate 4 every second, a negative rate as its
    // magnitude; rate 0 never turns.
    struct Case {
        int rate;
        std::vector<int> turningFrames;
    };
    for (const Case& c : {Case{3, {1, 4}}, Case{4, {1, 3, 5}}, Case{-4, {1, 3, 5}}, Case{0, {}}}) {
        SCOPED_TRACE(c.rate);
        auto path = turnPath(-3, 2, 2, c.rate, 6);
        std::vector<int> turned;
        for (size_t i = 1; i < path.size(); ++i)
            if (path[i] != path[i - 1]) turned.push_back(static_cast<int>(i));
        EXPECT_EQ(turned, c.turningFrames);
    }
}

TEST(FlightScript, AFireCommandCanStartATurnAtOnce) {
    EnemyRig rig;
    // Fire aimed, wait byte -3: the turn takes the bytes after it, the first skipped.
    rig.script(8, {-2, 0, 0, -3, 99, 1, 1, 1, 7, 0});
    ObjectRecord& e = rig.release(8);
    updateEnemies(rig.g());
    EXPECT_EQ(e.turnCW, 1);
    EXPECT_EQ(rig.velocity(), std::make_pair(1, 1));
    EXPECT_EQ(e.step, 7);
    EXPECT_EQ(e.scriptPos, 2 + 4 + 5);
    EXPECT_EQ(rig.w().enemyShots.active[1], 1);
}

TEST(FlightScript, StopsAndEndlessJumps) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        int step;
    };
    for (const Case& c :
         {Case{"stop", {-5, 3, 3}, -5}, Case{"fire then stop", {-2, 1, 1, -1}, -1},
          Case{"jump to itself", {-1, 2}, -1}, Case{"two jumps in a ring", {-1, 4, -1, 2}, -1}}) {
        SCOPED_TRACE(c.name);
        EnemyRig rig;
        auto& s = rig.g().map.flightScripts[2];
        s.fill(0);
        s[0] = 5;
        s[1] = 1;
        for (size_t i = 0; i < c.commands.size(); ++i)
            s[2 + i] = static_cast<int8_t>(c.commands[i]);
        ObjectRecord& e = rig.release(2);
        e.vx = 1;
        for (int frame = 0; frame < 3; ++frame) updateEnemies(rig.g());
        EXPECT_EQ(e.step, c.step);
        EXPECT_EQ(e.x, 43);  // flies on with the course it had
        EXPECT_EQ(e.turnCW + e.turnCCW, 0);
    }
}

TEST(FlightScript, ReadingPastItsBytesReadsTheNextEntry) {
    EnemyRig rig;
    // Jump to byte 41 of cell 10's script: byte 0 of cell 11's, which is fly 6 frames.
    rig.script(10, {-1, 41});
    rig.g().map.flightScripts[11] = {};
    rig.g().map.flightScripts[11][0] = 6;
    rig.g().map.flightScripts[11][1] = -2;
    rig.g().map.flightScripts[11][2] = 3;
    ObjectRecord& e = rig.release(10);
    updateEnemies(rig.g());
    EXPECT_EQ(e.step, 6);
    EXPECT_EQ(rig.velocity(), std::make_pair(-2, 3));
    EXPECT_EQ(e.scriptPos, 44);

    // The last entry reads 0 past the end of the table: on with its course for good.
    EXPECT_EQ(scriptByte(rig.g().map, 320, 41), 0);
    EXPECT_EQ(scriptByte(rig.g().map, 1, -1), 0);
    EXPECT_EQ(scriptByte(rig.g().map, 11, -41), 5);
}

TEST(FlightScript, TheCheckerFindsWhatTheGameMustBound) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        std::vector<int> positions;  // the bytes named
    };
    for (const Case& c : {Case{"sound script", {5, 1, 1, -3, 2, 2, 3, 20, -1, 2}, {}},
                          Case{"turn rate 0", {5, 1, 1, -4, 1, 1, 0, 9, 0}, {8}},
                          Case{"turn rate 0 after a fire", {-2, 0, 0, -3, 0, 1, 1, 0, 4}, {9}},
                          Case{"jump ring", {3, 0, 1, -1, 7, -1, 5}, {5}},
                          Case{"jump past the end", {-1, 45}, {45}},
                          Case{"flight running off the end", {-1, 39, 0}, {39, 42}}}) {
        SCOPED_TRACE(c.name);
        EnemyRig rig;
        rig.script(12, {});
        auto& s = rig.g().map.flightScripts[12];
        for (size_t i = 0; i < c.commands.size(); ++i)
            s[2 + i] = static_cast<int8_t>(c.commands[i]);
        if (std::string(c.name) == "flight running off the end") {
            s[39] = 4;
        }
        std::vector<int> positions;
        for (const ScriptFault& f : findScriptFaults(rig.g().map, 12)) {
            EXPECT_EQ(f.cell, 12);
            positions.push_back(f.position);
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(Enemies, TheBoxTestNeverCountsEqualCoordinates) {
    struct Case {
        int shotX, shotY;
        bool hit;
    };
    // The enemy's box is 15 x 15 at (100, 50); the shot's 10 x 10.
    for (Case c :
         {Case{101, 51, true}, Case{100, 51, false}, Case{101, 50, false}, Case{114, 64, true},
          Case{115, 60, false}, Case{91, 41, true}, Case{90, 45, false}, Case{95, 40, false}}) {
        SCOPED_TRACE(testing::Message() << c.shotX << "," << c.shotY);
        EnemyRig rig;
        rig.script(1, {-5});
        ObjectRecord& e = rig.release(1, 100, 50);
        e.hitPoints = 2;
        rig.w().playerShots.active[1] = 1;
        ObjectRecord& shot = rig.w().playerShots.slot[1];
        shot.x = static_cast<int16_t>(c.shotX);
        shot.y = static_cast<int16_t>(c.shotY);
        shot.width = shot.height = 10;
        updateEnemies(rig.g());
        EXPECT_EQ(rig.w().playerShots.active[1], c.hit ? 0 : 1);
        EXPECT_EQ(e.hitPoints, c.hit ? 1 : 2);
        EXPECT_EQ(shot.y, c.hit ? 180 : c.shotY);
    }
}

TEST(Enemies, ShotDownItBreaksUpAndLeavesAPickup) {
    EnemyRig rig;
    rig.script(1, {-5});
    ObjectRecord& e = rig.release(1, 100, 50);
    e.vx = 2;
    e.vy = 1;
    e.hitPoints = 1;
    // Two shots on it in one frame: the second is used up without a second kill.
    for (int j : {1, 3}) {
        rig.w().playerShots.active[j] = 1;
        ObjectRecord& shot = rig.w().playerShots.slot[j];
        shot.x = 105;
        shot.y = 55;
        shot.width = shot.height = 10;
    }
    rig.g().random.seed = 99;
    updateEnemies(rig.g());
    EXPECT_EQ(rig.w().enemies.active[1], 0);
    EXPECT_EQ(rig.w().playerShots.active[3], 0);
    EXPECT_EQ(e.hitPoints, 255);
    // One piece per hit and three for the kill.
    EXPECT_EQ(rig.count(rig.w().explosions), 5);
    EXPECT_EQ(rig.w().explosions.slot[2].x, 102);
    EXPECT_EQ(rig.w().explosions.slot[2].y, 51 + 8);
    EXPECT_EQ(rig.w().explosions.slot[2].vx, 2);

    uint32_t seed = nextSeed(99);
    EXPECT_EQ(rig.g().random.seed, seed);
    ASSERT_EQ(rig.count(rig.w().pickups), 1);
    const ObjectRecord& pickup = rig.w().pickups.slot[1];
    EXPECT_EQ(pickup.firstFrame, 65 + 4 * static_cast<int>((seed >> 16) % 4));
    EXPECT_EQ(pickup.x, 102);
    EXPECT_EQ(pickup.y, 51);
    EXPECT_EQ(pickup.vx, -1);
    EXPECT_EQ(pickup.vy, -1);
    // Still drawn in the frame it fell, over its black shadow.
    const Vga& vga = rig.machine->vga;
    EXPECT_EQ(vga.pixel(0, 103, 52), 0xD);
    EXPECT_EQ(vga.pixel(0, 106, 56), 0);
}

TEST(Enemies, AFullPickupPoolSwallowsTheDrop) {
    EnemyRig rig;
    rig.script(1, {-5});
    rig.release(1, 100, 50).hitPoints = 1;
    for (int k = 1; k <= 5; ++k) rig.w().pickups.active[k] = 1;
    rig.w().playerShots.active[1] = 1;
    ObjectRecord& shot = rig.w().playerShots.slot[1];
    shot.x = 105;
    shot.y = 55;
    shot.width = shot.height = 10;
    rig.g().random.seed = 5;
    updateEnemies(rig.g());
    EXPECT_EQ(rig.w().pickups.active[6], 1);      // the spare slot
    EXPECT_EQ(rig.g().random.seed, nextSeed(5));  // the kind is drawn all the same
}

TEST(Enemies, RamsCostOneShipAndCountDown) {
    struct Case {
        int ships;
        const char* message;
    };
    for (Case c : {Case{11, "TEN LIVES LEFT "}, Case{12, ""}, Case{6, "FIVE LIVES LEFT "},
                   Case{4, "THREE LIVES LEFT "}, Case{5, ""}}) {
        SCOPED_TRACE(c.ships);
        EnemyRig rig;
        rig.g().counters.ships = static_cast<int16_t>(c.ships);
        rig.w().player.vx = 3;
        rig.w().player.vy = -3;
        rig.script(1, {-5});
        ObjectRecord& e = rig.release(1, 160, 86);  // 10 right of and 14 below the ship
        e.vx = -1;
        e.vy = -3;
        updateEnemies(rig.g());
        EXPECT_EQ(rig.w().enemies.active[1], 0);
        EXPECT_EQ(rig.g().counters.ships, c.ships - 1);
        EXPECT_EQ(rig.g().counters.messageText, c.message);
        EXPECT_EQ(rig.g().counters.messageOn, *c.message ? 1 : 0);
        EXPECT_EQ(rig.g().counters.messageTimer, *c.message ? 50 : 0);
        // A blast on the ship that keeps pace with it, then three pieces.
        EXPECT_EQ(rig.count(rig.w().explosions), 4);
        EXPECT_EQ(rig.w().explosions.slot[1].x, 150);
        EXPECT_EQ(rig.w().explosions.slot[1].vy, -3);
        EXPECT_EQ(rig.w().explosions.slot[4].x, 159 + 8);
    }
}

TEST(Enemies, NoRamAtFifteenOrWhileInvisible) {
    for (auto [dx, dy, visible] :
         {std::tuple{15, 0, 1}, std::tuple{0, -15, 1}, std::tuple{3, 3, 0}}) {
        EnemyRig rig;
        rig.w().playerVisible = static_cast<uint8_t>(visible);
        rig.script(1, {-5});
        rig.release(1, static_cast<int16_t>(150 + dx), static_cast<int16_t>(75 + dy));
        updateEnemies(rig.g());
        EXPECT_EQ(rig.w().enemies.active[1], 1);
        EXPECT_EQ(rig.g().counters.ships, 8);
    }
}

TEST(Enemies, LeavingTheScreenStillFinishesTheFrame) {
    EnemyRig rig;
    rig.script(1, {-2, 0x80, 2, 5});
    ObjectRecord& e = rig.release(1, 319, 60);
    e.vx = 2;
    e.hitPoints = 2;
    rig.w().playerShots.active[2] = 1;
    ObjectRecord& shot = rig.w().playerShots.slot[2];
    shot.x = 325;
    shot.y = 65;
    shot.width = shot.height = 10;
    updateEnemies(rig.g());
    EXPECT_EQ(e.x, 321);
    EXPECT_EQ(rig.w().enemies.active[1], 0);
    EXPECT_EQ(rig.w().playerShots.active[2], 0);  // still tested against the shots
    EXPECT_EQ(rig.w().enemyShots.active[1], 1);   // still ran its script
    EXPECT_EQ(e.step, 5);
}

}  // namespace
}  // namespace zk
