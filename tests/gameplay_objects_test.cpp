// Templates, pool finders and the creation of explosions.

#include <gtest/gtest.h>

#include "game/gameplay/world.h"
#include "mission_fixture.h"

namespace zk {
namespace {

// Checks how game objects come into being: a template record is copied into the first unused slot
// of a fixed pool, then given its own position and course. Pools count from 1 and keep one extra
// slot past their capacity, which the finders return when the others are taken, so a spawn still
// has somewhere to write. A finder reads the active flags without changing them, while the spawn
// functions set the flag themselves. initTemplates has to run before a spawn, because the copy
// comes from those records.
TEST(Objects, TemplatesHoldTheirSpritesBoxesAndStartValues) {
    test::Rig rig;
    Game& g = *rig.game;
    initTemplates(g);
    const auto& t = g.world.objectTemplates;
    for (const ObjectRecord& r : t) {
        EXPECT_EQ(r.vx, 0);
        EXPECT_EQ(r.vy, 0);
        EXPECT_EQ(r.tick, 10);
        EXPECT_EQ(r.hitPoints, 0);
        EXPECT_EQ(r.step, 0);
        EXPECT_NE(r.animPeriod, 0);
    }
    struct Row {
        int n, x, y, period, first, last, frame, w, h, pos;
    };
    // One of each kind, plus the ones whose numbers break the pattern.
    for (Row r :
         {Row{0, 0, 0, 5, 30, 33, 30, 0, 0, 0}, Row{1, 0, 0, 100, 16, 16, 16, 4, 4, 0},
          Row{4, 0, 0, 100, 22, 22, 22, 4, 2, 0}, Row{5, 14, 15, 5, 12, 15, 12, 15, 15, 2},
          Row{12, 14, 15, 5, 57, 60, 57, 15, 15, 2}, Row{13, 14, 15, 5, 65, 68, 65, 10, 10, 2},
          Row{19, 14, 15, 5, 86, 91, 85, 16, 16, 2}, Row{22, 14, 15, 5, 100, 103, 100, 8, 8, 2}}) {
        SCOPED_TRACE(r.n);
        const ObjectRecord& o = t[static_cast<size_t>(r.n)];
        EXPECT_EQ(o.x, r.x);
        EXPECT_EQ(o.y, r.y);
        EXPECT_EQ(o.animPeriod, r.period);
        EXPECT_EQ(o.firstFrame, r.first);
        EXPECT_EQ(o.lastFrame, r.last);
        // Template 19 starts on frame 85, one before its first frame 86; in the other rows the two
        // agree.
        EXPECT_EQ(o.frame, r.frame);
        EXPECT_EQ(o.width, r.w);
        EXPECT_EQ(o.height, r.h);
        EXPECT_EQ(o.scriptPos, r.pos);
    }
    // Each flying enemy and pickup has an animation of its own.
    for (size_t n = 6; n < t.size(); ++n) EXPECT_GT(t[n].firstFrame, t[n - 1].firstFrame) << n;
}

TEST(Objects, FindersTakeTheFirstFreeSlotAndTheSpareWhenFull) {
    test::Rig rig;
    Game& g = *rig.game;
    World& w = g.world;
    // Slots 1 to 50 are the working pool, which makes 51 the spare.
    for (int k = 1; k <= 50; ++k) w.enemyShots.active[k] = 1;
    EXPECT_EQ(findFreeEnemyShot(g), 51);
    w.enemyShots.active[7] = 0;
    EXPECT_EQ(findFreeEnemyShot(g), 7);

    EXPECT_EQ(findFreeEnemy(g), 1);
    // The same rule with other sizes: ten enemies and spare 11, then five pickups and spare 6.
    for (int k = 1; k <= 10; ++k) w.enemies.active[k] = 1;
    EXPECT_EQ(findFreeEnemy(g), 11);
    for (int k = 1; k <= 5; ++k) w.pickups.active[k] = 1;
    EXPECT_EQ(findFreePickup(g), 6);
    w.pickups.active[2] = 0;
    EXPECT_EQ(findFreePickup(g), 2);
    // The finder only looks: the flag is the caller's to set.
    EXPECT_EQ(findFreePickup(g), 2);
}

TEST(Objects, ExplosionsTakeTheLowestFreeSlotAndCopyTheWholeTemplate) {
    test::Rig rig;
    Game& g = *rig.game;
    World& w = g.world;
    initTemplates(g);
    // With 1 to 4 taken, the three spawns below land in 5, 6 and 7 in turn.
    for (int k = 1; k <= 4; ++k) w.explosions.active[k] = 1;
    w.explosions.active[7] = 0;
    // Leftovers of an earlier object in slot 5 must not survive the copy.
    w.explosions.slot[5].turnCW = 1;
    w.explosions.slot[5].scriptPos = 9;
    w.explosions.slot[5].tick = 500;
    // A moving player makes the last argument of spawnExplosion visible: true hands this course to
    // the piece, false leaves it at rest.
    w.player.vx = 3;
    w.player.vy = -3;

    spawnExplosion(g, 100, 50, true);
    ASSERT_EQ(w.explosions.active[5], 1);
    const ObjectRecord& e = w.explosions.slot[5];
    EXPECT_EQ(e.x, 100);
    EXPECT_EQ(e.y, 50);
    EXPECT_EQ(e.vx, 3);
    EXPECT_EQ(e.vy, -3);
    EXPECT_EQ(e.turnCW, 0);
    EXPECT_EQ(e.scriptPos, 0);
    EXPECT_EQ(e.tick, 10);
    EXPECT_EQ(e.frame, 30);

    spawnExplosion(g, -4, 7, false);
    EXPECT_EQ(w.explosions.active[6], 1);
    EXPECT_EQ(w.explosions.slot[6].vx, 0);
    EXPECT_EQ(w.explosions.slot[6].vy, 0);

    // Debris gets its course from the caller, here -2 and 5, and not from the player's 3 and -3.
    spawnDebris(g, 1, 2, -2, 5);
    EXPECT_EQ(w.explosions.slot[7].vx, -2);
    EXPECT_EQ(w.explosions.slot[7].vy, 5);
    EXPECT_EQ(w.explosions.slot[7].x, 1);

    // A full pool swallows the explosion in its spare slot.
    for (int k = 1; k <= 10; ++k) w.explosions.active[k] = 1;
    // Held by value, since a reference would change along with the slot and hide an overwrite.
    ObjectRecord before = w.explosions.slot[10];
    spawnExplosion(g, 9, 9, false);
    EXPECT_EQ(w.explosions.active[11], 1);
    EXPECT_EQ(w.explosions.slot[11].x, 9);
    EXPECT_EQ(w.explosions.slot[10].x, before.x);
}

// The ends are those of a signed 16-bit value; the negation of -32768 does not fit that range.
TEST(Objects, SignCoversTheWholeRange) {
    EXPECT_EQ(sign(-32768), -1);
    EXPECT_EQ(sign(-1), -1);
    EXPECT_EQ(sign(0), 0);
    EXPECT_EQ(sign(1), 1);
    EXPECT_EQ(sign(32767), 1);
}

}  // namespace
}  // namespace zk
