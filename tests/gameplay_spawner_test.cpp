// The spawner: its window over the map, the rates and cooldowns, turrets and aimed
// missiles.

#include <gtest/gtest.h>

#include <type_traits>

#include "game/gameplay/mission_map.h"
#include "game/gameplay/spawner.h"
#include "mission_fixture.h"

namespace zk {
namespace {

// One step of the random generator in 32-bit wrapping arithmetic. A draw below n is (seed >> 16) %
// n taken from the new seed, which lets the missile test replay the draws the spawner makes.
uint32_t nextSeed(uint32_t s) {
    return s * 134775813u + 1u;
}

struct SpawnerRig : test::GameplayRig {
    Game& g() { return *game; }
    World& w() { return game->world; }
    MissionMap& map() { return game->map; }
    // The view as updatePlayer leaves it for a scroll offset.
    void view(uint16_t scrollOffset, int16_t playerVY = 0) {
        w().scrollOffset = scrollOffset;
        // Whole lines of 40 bytes, less 500: scroll 56000 gives 1400 - 500 = 900, and 18000 gives
        // 450 - 500 = -50.
        w().viewLine = scrollOffset / 40 - 500;
        // Counts the lines showing above the map's top, so 18000 gives 50. From 20000 upwards it
        // is held at 0; the test before the subtraction keeps it from going negative.
        w().linesAboveMap =
            static_cast<int16_t>(scrollOffset <= 20000 ? (20000 - scrollOffset) / 40 : 0);
        w().player.vy = playerVY;
    }
    // Entry 0 of the cell's flight script is the enemy template and entry 1 its hit points, so
    // flying starts at entry 2. The cell needs no hit points of its own to release.
    void releaser(int cell, int8_t t = 7, uint8_t rate = 0) {
        map().flightScripts[cell][0] = t;
        map().flightScripts[cell][1] = 4;
        map().cellRate[cell] = rate;
    }
    // Sums the active flags, which works as a count because they are 0 or 1. Slots are numbered
    // from 1. The reference has to be stripped from decltype(pool) before kSize can be named
    // through it.
    int count(const auto& pool) {
        int n = 0;
        for (int k = 1; k <= std::remove_reference_t<decltype(pool)>::kSize; ++k)
            n += pool.active[k];
        return n;
    }
    // Clears the flags only. Cell cooldowns and the run counter carry on, so a loop can look at
    // what each run created without resetting the timing.
    void emptyPools() {
        w().enemies.active.fill(0);
        w().enemyShots.active.fill(0);
        w().explosions.active.fill(0);
    }
};

TEST(Spawner, TheWindowFollowsTheView) {
    struct Case {
        uint16_t scroll;
        int first, last;
    };
    // viewLine 900, 20, -50 and the last line of the map's first row.
    for (Case c : {Case{56000, 280, 320}, Case{20800, 1, 61}, Case{18000, 1, 61},
                   Case{21240, 1, 61}, Case{21280, 10, 70}}) {
        SCOPED_TRACE(c.scroll);
        SpawnerRig rig;
        rig.view(c.scroll);
        // The cooldown serves as the probe: one run takes 5 down to 4 in the cells it visits and
        // leaves the rest at 5.
        rig.w().cellCooldown.fill(5);
        runSpawner(rig.g());
        for (int k = 1; k <= kCells; ++k)
            EXPECT_EQ(rig.w().cellCooldown[k], (k >= c.first && k <= c.last) ? 4 : 5) << k;
    }
}

TEST(Spawner, CellCornersOnTheScreen) {
    struct Case {
        uint16_t scroll;
        int cell;
        int x, y;  // the corner; the enemy appears 8 right and 8 below it
    };
    // The ship's vertical speed is added to each corner, so it must not be zero here or the test
    // would not notice its absence. Across, x is (cell - 1) % 10 * 32: cell 280 gives 9 * 32 =
    // 288, cell 281 gives 0.
    const int vy = -3;
    for (Case c : {Case{56000, 280, 288, -4 + vy},  // viewLine 900: subRow 4
                   Case{56000, 281, 0, -4 + vy}, Case{56000, 291, 0, 28 + vy},
                   Case{20800, 1, 0, -20 + vy},  // viewLine 20: cells 1 and 11 share a row
                   Case{20800, 11, 0, -20 + vy}, Case{20800, 12, 32, 12 + vy},
                   Case{18000, 5, 128, 50 + vy}}) {  // above the map: 50 lines of margin
        SCOPED_TRACE(testing::Message() << c.scroll << " cell " << c.cell);
        SpawnerRig rig;
        rig.view(c.scroll, vy);
        rig.releaser(c.cell);
        runSpawner(rig.g());
        ASSERT_EQ(rig.w().enemies.active[1], 1);
        const ObjectRecord& e = rig.w().enemies.slot[1];
        EXPECT_EQ(e.x, c.x + 8);
        EXPECT_EQ(e.y, c.y + 8);
        // The enemy keeps the number of its cell, which is also the number of its flight script.
        EXPECT_EQ(e.script, c.cell);
        EXPECT_EQ(e.hitPoints, 4);
        EXPECT_EQ(e.step, 0);
        EXPECT_EQ(e.firstFrame, 27);  // template 7, copied whole
        EXPECT_EQ(e.scriptPos, 2);
        // The hatch flashes at the corner.
        EXPECT_EQ(rig.w().explosions.active[1], 1);
        EXPECT_EQ(rig.w().explosions.slot[1].x, c.x);
        EXPECT_EQ(rig.w().explosions.slot[1].y, c.y);
    }
}

TEST(Spawner, RatesAndTheReleaseCooldown) {
    SpawnerRig rig;
    rig.view(20800);
    rig.releaser(3, 7, 0);
    rig.map().cellShotDirs[3] = 0xFF;  // no standing target: the turret is dead
    // Rate 0 lets cell 3 act in the first run, so a missile or shot from it would put a tick ahead
    // of the 4 expected first in the fired list.
    rig.map().cellMissile[3] = 1;
    rig.map().cellRate[4] = 3;
    rig.map().cellShotDirs[4] = 0x10;
    rig.map().cellHitPoints[4] = 1;
    std::vector<int> released, fired;
    for (int run = 1; run <= 300; ++run) {
        // Without this, objects from earlier runs would be counted again and every later run would
        // look like a release.
        rig.emptyPools();
        runSpawner(rig.g());
        if (rig.count(rig.w().enemies)) released.push_back(run);
        // Records the run counter, not the loop's number: it is 8 bits wide, so run 256 is noted
        // as 0.
        if (rig.count(rig.w().enemyShots)) fired.push_back(rig.w().spawnTick);
    }
    EXPECT_EQ(std::vector<int>(released.begin(), released.begin() + 4),
              (std::vector<int>{1, 11, 21, 31}));
    // A release sets the cooldown to 10 and the next follows ten runs later, so the last one
    // within 300 is run 1 + 29 * 10 = 291, the thirtieth.
    EXPECT_EQ(released.size(), 30u);
    // Rate 3 acts when the run counter is a multiple of 4, wrapping at 256.
    ASSERT_GE(fired.size(), 64u);
    EXPECT_EQ(fired[0], 4);
    // Index 62 is the 63rd shot, and 63 * 4 = 252.
    EXPECT_EQ(fired[62], 252);
    EXPECT_EQ(fired[63], 0);
    EXPECT_EQ(fired[64], 4);

    // Rate 255 waits for the run counter to come round to 0.
    SpawnerRig slow;
    slow.view(20800);
    slow.map().cellRate[4] = 255;
    slow.map().cellShotDirs[4] = 0x10;
    slow.map().cellHitPoints[4] = 1;
    std::vector<int> slowRuns;
    for (int run = 1; run <= 600; ++run) {
        slow.emptyPools();
        runSpawner(slow.g());
        // Here the loop's number is kept, as the run counter would read 0 both times.
        if (slow.count(slow.w().enemyShots)) slowRuns.push_back(run);
    }
    EXPECT_EQ(slowRuns, (std::vector<int>{256, 512}));
}

TEST(Spawner, TemplateFourOrBelowReleasesNothingAndStartsNoCooldown) {
    // The value -1 checks that the template is compared as a signed number; read as an unsigned
    // byte it would be 255 and pass the limit.
    for (int t : {4, -1, 5}) {
        SCOPED_TRACE(t);
        SpawnerRig rig;
        rig.view(20800);
        rig.releaser(3, static_cast<int8_t>(t));
        runSpawner(rig.g());
        bool releases = t == 5;  // the first that does, to show the cell is in reach
        EXPECT_EQ(rig.count(rig.w().enemies), releases ? 1 : 0);
        EXPECT_EQ(rig.count(rig.w().explosions), releases ? 1 : 0);
        EXPECT_EQ(rig.w().cellCooldown[3], releases ? 10 : 0);
    }
}

TEST(Spawner, TurretsFireInBitOrderFromTheirCorners) {
    SpawnerRig rig;
    rig.view(18000);  // cell 5 has its corner at (128, 50)
    rig.map().cellHitPoints[5] = 1;
    // Each set bit is one shot, taken from the lowest bit up: the four diagonals, then up, down,
    // left and right.
    rig.map().cellShotDirs[5] = 0xFF;
    rig.map().cellShotSpeed[5] = 2;
    rig.map().cellShotTemplate[5] = 2;
    rig.w().enemyShots.active[2] = 1;  // taken: the second shot goes to slot 3
    runSpawner(rig.g());
    struct Shot {
        // Shots leave from offsets 0, 11, 14 or 25 from the corner: 128 + 25 = 153 for the right
        // side, 128 + 11 = 139 for up and down, 50 + 14 = 64 for left and right. A diagonal shot
        // has the full speed on both axes.
        int slot, x, y, vx, vy;
    };
    for (Shot s : {Shot{1, 128, 50, -2, -2}, Shot{3, 153, 50, 2, -2}, Shot{4, 128, 75, -2, 2},
                   Shot{5, 153, 75, 2, 2}, Shot{6, 139, 50, 0, -2}, Shot{7, 139, 75, 0, 2},
                   Shot{8, 128, 64, -2, 0}, Shot{9, 153, 64, 2, 0}}) {
        SCOPED_TRACE(s.slot);
        const ObjectRecord& o = rig.w().enemyShots.slot[static_cast<size_t>(s.slot)];
        EXPECT_EQ(rig.w().enemyShots.active[static_cast<size_t>(s.slot)], 1);
        EXPECT_EQ(o.x, s.x);
        EXPECT_EQ(o.y, s.y);
        EXPECT_EQ(o.vx, s.vx);
        EXPECT_EQ(o.vy, s.vy);
        EXPECT_EQ(o.firstFrame, 17);
        EXPECT_EQ(o.lastFrame, 20);
    }
    // Eight shots fill slots 1 and 3 to 9, so slot 10 shows that there was no ninth.
    EXPECT_EQ(rig.w().enemyShots.active[10], 0);
}

TEST(Spawner, AnUpAndDownTurretSoundsFiftyHertz) {
    SpawnerRig rig;
    rig.view(18000, -3);
    rig.map().cellHitPoints[5] = 1;
    rig.map().cellShotDirs[5] = 0x30;
    rig.map().cellShotSpeed[5] = 2;
    rig.map().cellShotTemplate[5] = 2;
    runSpawner(rig.g());
    const auto& shots = rig.w().enemyShots;
    EXPECT_EQ(rig.count(shots), 2);
    EXPECT_EQ(shots.slot[1].x, 128 + 11);
    EXPECT_EQ(shots.slot[1].y, 47);
    EXPECT_EQ(shots.slot[1].vy, -2);
    EXPECT_EQ(shots.slot[2].y, 47 + 25);
    EXPECT_EQ(shots.slot[2].vy, 2);
    EXPECT_TRUE(rig.machine->pit.speakerOn());
    // The timer counts its input clock down by this divisor. Integer division makes it 23863.
    EXPECT_EQ(rig.machine->pit.channel2Divisor(), 1193181u / 50);
}

TEST(Spawner, AimedMissilesAndTheirRandomDraws) {
    struct Case {
        int dx, dy;
        int draws;   // 2: random(2); 3: random(3); 5: both, in that order
        // Undrawn speeds give the shorter axis 1 and the longer the whole part of the ratio: 100 /
        // 30 = 3 makes (-3, -1), and 60 / 40 = 1 makes (1, 1).
        int vx, vy;  // when no draw decides
    };
    for (Case c : {Case{-100, -30, 0, -3, -1}, Case{5, 100, 2, 0, 0}, Case{100, 5, 3, 0, 0},
                   Case{5, -10, 5, 0, 0}, Case{60, 40, 0, 1, 1}, Case{0, 0, 5, 0, 0},
                   Case{-25, 90, 0, -1, 3},
                   // Ratios above 3 are held to 3 on that axis.
                   Case{30, 150, 0, 1, 3}, Case{-150, 30, 0, -3, 1}, Case{-25, -100, 0, -1, -3},
                   Case{80, 20, 0, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        SpawnerRig rig;
        rig.view(18000);  // cell 5: corner (128, 50), missile from (142, 64)
        rig.map().cellHitPoints[5] = 1;
        rig.map().cellMissile[5] = 1;
        rig.w().player.x = static_cast<int16_t>(142 + c.dx);
        rig.w().player.y = static_cast<int16_t>(64 + c.dy);
        rig.g().random.seed = 12345;
        runSpawner(rig.g());
        ASSERT_EQ(rig.w().enemyShots.active[1], 1);
        const ObjectRecord& m = rig.w().enemyShots.slot[1];
        EXPECT_EQ(m.x, 142);
        EXPECT_EQ(m.y, 64);
        EXPECT_EQ(m.firstFrame, 16);
        uint32_t seed = 12345;
        int vx = c.vx, vy = c.vy;
        // A distance of 0 counts as positive, which the case (0, 0) relies on.
        int sx = c.dx < 0 ? -1 : 1, sy = c.dy < 0 ? -1 : 1;
        // When both draws happen, the second overwrites the speeds of the first, yet the first has
        // still advanced the seed. From 12345 one step leaves 25254 in the upper 16 bits, which is
        // even, so a lone vertical draw gives speed 1.
        if (c.draws == 2 || c.draws == 5) {
            seed = nextSeed(seed);
            vx = 0;
            vy = sy * static_cast<int>((seed >> 16) % 2 + 1);
        }
        if (c.draws == 3 || c.draws == 5) {
            seed = nextSeed(seed);
            vy = 0;
            vx = sx * static_cast<int>((seed >> 16) % 3 + 1);
        }
        // An equal seed proves the number of draws as well: a case without any must leave 12345
        // untouched.
        EXPECT_EQ(rig.g().random.seed, seed);
        EXPECT_EQ(m.vx, vx);
        EXPECT_EQ(m.vy, vy);
    }
}

TEST(Spawner, FullPoolsSwallowWhatIsCreatedButNotTheEffects) {
    SpawnerRig rig;
    rig.view(18000);
    rig.releaser(5);
    rig.map().cellHitPoints[5] = 1;
    rig.map().cellShotDirs[5] = 0x01;
    rig.map().cellShotTemplate[5] = 3;
    for (int k = 1; k <= 10; ++k) rig.w().enemies.active[k] = 1;
    for (int k = 1; k <= 50; ++k) rig.w().enemyShots.active[k] = 1;
    runSpawner(rig.g());
    EXPECT_EQ(rig.w().cellCooldown[5], 10);
    // With slots 1 to 10 taken, the new enemy is expected in slot 11; likewise the shot goes to
    // slot 51, beyond the 50 filled. The cooldown, the flash and the sound happen all the same.
    EXPECT_EQ(rig.w().enemies.active[11], 1);
    EXPECT_EQ(rig.w().enemyShots.active[51], 1);
    EXPECT_EQ(rig.w().explosions.active[1], 1);
    EXPECT_EQ(rig.machine->pit.channel2Divisor(), 1193181u / 50);
}

TEST(Spawner, TemplateNumbersFromADamagedMapCreateNothing) {
    // The loader takes template numbers past the table as they are.
    test::MissionFixture f;
    f.releases(5, 100);
    f.target(6, 1);
    f.shotDirs[6] = 0xFF;
    f.shotTemplate[6] = 200;
    f.shotTemplate[7] = 23;  // on a cell that never fires: never looked at
    SpawnerRig rig;
    rig.provideMission(1, f);
    loadMission(rig.g(), 1);
    // Proves that the odd numbers survived loading; otherwise the zero counts below would say
    // nothing about the spawner.
    ASSERT_EQ(rig.map().cellShotTemplate[6], 200);
    ASSERT_EQ(rig.map().flightScripts[5][0], 100);
    rig.view(18000);
    for (int tick = 0; tick < 20; ++tick) runSpawner(rig.g());
    EXPECT_EQ(rig.count(rig.w().enemies), 0);
    EXPECT_EQ(rig.count(rig.w().enemyShots), 0);
    // Still 0, so the release is refused before its cooldown is set.
    EXPECT_EQ(rig.w().cellCooldown[5], 0);
}

}  // namespace
}  // namespace zk
