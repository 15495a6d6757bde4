// Explosions and debris: ten frames each, a falling tone, and a pool of ten.

#include <gtest/gtest.h>

#include "game/gameplay/explosions.h"
#include "mission_fixture.h"

namespace zk {
namespace {

struct ExplosionRig : test::GameplayRig {
    Game& g() { return *game; }
    World& w() { return game->world; }
};

TEST(Explosions, TenFramesOfToneAndSprite) {
    struct Row {
        int tick, hz, sprite;
    };
    const Row kLife[] = {{11, 270, 30}, {12, 240, 31}, {13, 210, 31}, {14, 180, 31}, {15, 150, 32},
                         {16, 120, 32}, {17, 90, 32},  {18, 60, 33},  {19, 30, 33},  {20, 0, 33}};
    ExplosionRig rig;
    spawnExplosion(rig.g(), 60, 40, false);
    ObjectRecord& e = rig.w().explosions.slot[1];
    int frame = 0;
    for (const Row& row : kLife) {
        SCOPED_TRACE(++frame);
        uint8_t drawn = e.frame;
        rig.machine->pit.speakerLog().clear();
        updateExplosions(rig.g());
        EXPECT_EQ(e.tick, row.tick);
        EXPECT_EQ(drawn, row.sprite);
        const auto& log = rig.machine->pit.speakerLog();
        if (row.hz == 0) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().divisor, 1193181u / static_cast<uint32_t>(row.hz));
        }
        EXPECT_EQ(rig.w().explosions.active[1], frame < 10 ? 1 : 0);
    }
}

TEST(Explosions, StillOnesScrollWithTheGroundAndTheShipsKeepPace) {
    ExplosionRig rig;
    rig.w().player.x = 100;
    rig.w().player.y = 75;
    rig.w().player.vx = 3;
    rig.w().player.vy = -3;
    spawnExplosion(rig.g(), 50, 50, false);
    spawnExplosion(rig.g(), 100, 75, true);
    for (int i = 0; i < 4; ++i) updateExplosions(rig.g());
    EXPECT_EQ(rig.w().explosions.slot[1].y, 62);  // 3 lines down a frame
    EXPECT_EQ(rig.w().explosions.slot[2].y, 75);  // course and scroll cancel
    EXPECT_EQ(rig.w().explosions.slot[2].x, 112);
}

TEST(Explosions, AFullPoolDropsTheEleventh) {
    ExplosionRig rig;
    for (int i = 0; i < 11; ++i) spawnExplosion(rig.g(), static_cast<int16_t>(20 * i), 30, false);
    EXPECT_EQ(rig.w().explosions.active[11], 1);
    updateExplosions(rig.g());
    EXPECT_EQ(rig.w().explosions.slot[11].tick, 10);  // the spare slot never runs
    // Drawn where it was made, before the move: the first column of the tenth one.
    EXPECT_NE(rig.machine->vga.pixel(0, 180, 30), 0);
    EXPECT_EQ(rig.machine->vga.pixel(0, 200, 30), 0);
}

}  // namespace
}  // namespace zk
