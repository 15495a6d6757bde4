// Enemy shots: their course, animation, the edge of the field and hits on the ship.

#include <gtest/gtest.h>

#include "game/gameplay/enemies.h"
#include "game/gameplay/enemy_shots.h"
#include "mission_fixture.h"

namespace zk {
namespace {

// Puts enemy shots straight into the pool, runs updateEnemyShots once per simulated frame and
// reads back the pool, the counters and the screen. The rig's ship stands visible at (150, 75) in
// a 16 x 16 box with 8 ships left, and the tests place their shots relative to it. One test runs
// updateEnemies first, because both updates take ships from the same counter and write the same
// message.
struct ShotRig : test::GameplayRig {
    Game& g() { return *game; }
    World& w() { return game->world; }
    ShotRig() {
        w().player.x = 150;
        w().player.y = 75;
        w().player.width = 16;
        w().player.height = 16;
        w().playerVisible = 1;
        g().counters.ships = 8;
    }
    // The template is copied first, since it would otherwise overwrite the position and course.
    // The reference is to the pool slot itself, so a test can read it after an update.
    ObjectRecord& shot(int templateNumber, int16_t x, int16_t y, int16_t vx, int16_t vy,
                       int k = 1) {
        w().enemyShots.active[k] = 1;
        ObjectRecord& s = w().enemyShots.slot[k];
        s = w().objectTemplates[static_cast<size_t>(templateNumber)];
        s.x = x;
        s.y = y;
        s.vx = vx;
        s.vy = vy;
        return s;
    }
};

TEST(EnemyShots, APatternShotAnimatesEveryFifthFrame) {
    ShotRig rig;
    rig.w().player.vy = -3;
    ObjectRecord& s = rig.shot(2, 40, 20, 0, 0);
    std::vector<int> frames;
    // Eleven updates are enough to see two changes: frame 18 appears after the fifth and 19 after
    // the tenth.
    for (int frame = 0; frame < 11; ++frame) {
        updateEnemyShots(rig.g());
        frames.push_back(s.frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{17, 17, 17, 17, 18, 18, 18, 18, 18, 19, 19}));
    EXPECT_EQ(s.y, 20 + 33);  // level shot, ship climbing: 3 lines down a frame
}

TEST(EnemyShots, TheEdgeOfTheField) {
    struct Case {
        int x, y, vx, vy;
        bool stays;
    };
    // Neighbouring x values pin the limits: moving outward, 324 and -19 survive one update, 325
    // and -20 do not.
    for (Case c :
         {Case{324, 40, 1, 0, true}, Case{325, 40, 1, 0, false}, Case{-19, 40, -1, 0, true},
          Case{-20, 40, -1, 0, false}, Case{40, -99, 0, -1, true}, Case{40, 250, 0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ShotRig rig;
        rig.shot(3, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                 static_cast<int16_t>(c.vx), static_cast<int16_t>(c.vy));
        updateEnemyShots(rig.g());
        EXPECT_EQ(rig.w().enemyShots.active[1], c.stays ? 1 : 0);
    }
}

TEST(EnemyShots, HitsCountShipsDown) {
    struct Case {
        int ships;
        const char* message;
    };
    // The message depends on the count after the hit: 11 to 10, 6 to 5 and 4 to 3 speak, while 5
    // to 4 and 1 to 0 stay silent.
    for (Case c : {Case{11, "YOU HAVE ONLY TEN SHIPS "}, Case{6, "YOU HAVE ONLY FIVE SHIPS"},
                   Case{4, "YOU HAVE ONLY THREE SHIPS "}, Case{5, ""}, Case{1, ""}}) {
        SCOPED_TRACE(c.ships);
        ShotRig rig;
        rig.g().counters.ships = static_cast<int16_t>(c.ships);
        rig.w().player.vx = -3;
        rig.shot(4, 160, 80, 0, 0);
        updateEnemyShots(rig.g());
        EXPECT_EQ(rig.w().enemyShots.active[1], 0);
        EXPECT_EQ(rig.g().counters.ships, c.ships - 1);
        EXPECT_EQ(rig.g().counters.messageText, c.message);
        EXPECT_EQ(rig.g().counters.messageTimer, *c.message ? 50 : 0);
        EXPECT_EQ(rig.w().explosions.active[1], 1);
        EXPECT_EQ(rig.w().explosions.slot[1].vx, -3);  // keeps pace with the ship
    }
}

TEST(EnemyShots, PassesThroughAtEqualXOrWhileInvisible) {
    // At x 150 the shot shares the ship's left edge, which is no hit. At 152 only the invisibility
    // lets it through.
    for (auto [x, visible] : {std::pair{150, 1}, std::pair{152, 0}}) {
        ShotRig rig;
        rig.w().playerVisible = static_cast<uint8_t>(visible);
        ObjectRecord& s = rig.shot(3, static_cast<int16_t>(x), 70, 0, 1);
        updateEnemyShots(rig.g());
        updateEnemyShots(rig.g());
        EXPECT_EQ(rig.w().enemyShots.active[1], 1);
        EXPECT_EQ(s.y, 72);
        EXPECT_EQ(rig.g().counters.ships, 8);
    }
}

TEST(EnemyShots, ARamAndAShotInOneFrameCostTwoShips) {
    ShotRig rig;
    rig.g().counters.ships = 12;
    auto& script = rig.g().map.flightScripts[1];
    script[0] = 5;
    script[2] = -5;
    rig.w().enemies.active[1] = 1;
    ObjectRecord& e = rig.w().enemies.slot[1];
    e = rig.w().objectTemplates[5];
    e.script = 1;
    e.x = 155;
    e.y = 80;
    rig.shot(3, 151, 76, 0, 0);
    // The ram takes 12 to 11, which has no message, and the shot then takes 11 to 10. In the
    // reverse order the ram would reach ten and leave its own wording.
    updateEnemies(rig.g());
    updateEnemyShots(rig.g());
    EXPECT_EQ(rig.g().counters.ships, 10);
    EXPECT_EQ(rig.g().counters.messageText, "YOU HAVE ONLY TEN SHIPS ");  // the last word
}

TEST(EnemyShots, DrawnAsSilhouettesWithAShadow) {
    ShotRig rig;
    rig.shot(3, 40, 20, 0, 0);
    updateEnemyShots(rig.g());
    const Vga& vga = rig.machine->vga;
    // The test bank's shot sprite is a 4 x 4 square of colours 5 and D.
    EXPECT_EQ(vga.pixel(0, 41, 21), 7);
    EXPECT_EQ(vga.pixel(0, 43, 23), 7);
    // Outside the square, which covers 40 to 43 across and 20 to 23 down, so this pixel belongs to
    // the shadow.
    EXPECT_EQ(vga.pixel(0, 46, 26), 0);
}

}  // namespace
}  // namespace zk
