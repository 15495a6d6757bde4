// The player's frame: steering, limits, the gun, and the ground targets it wrecks.

#include <gtest/gtest.h>

#include <optional>

#include "game/display/video.h"
#include "game/gameplay/player.h"
#include "mission_fixture.h"

namespace zk {
namespace {

using test::MissionFixture;

uint32_t nextSeed(uint32_t s) {
    return s * 134775813u + 1u;
}
uint32_t advance(uint32_t s, int draws) {
    while (draws-- > 0) s = nextSeed(s);
    return s;
}

struct PlayerRig : test::GameplayRig {
    explicit PlayerRig(const MissionFixture& f = MissionFixture()) {
        provideMission(1, f);
        loadMission(*game, 1);
        game->world.scrollOffset = 56000;
    }
    Game& g() { return *game; }
    World& w() { return game->world; }
    ObjectRecord& player() { return game->world.player; }
    void frame(uint8_t control) {
        game->keyboard.controlByte = control;
        updatePlayer(*game);
    }
    int activeShots() {
        int n = 0;
        for (int j = 1; j <= 3; ++j) n += w().playerShots.active[j];
        return n;
    }
    // A standing shot at (x, y), over a view that stands still at viewLine.
    void standingShot(int32_t viewLine, int16_t x, int16_t y) {
        player().vx = 0;
        player().vy = 0;
        w().scrollOffset = static_cast<uint16_t>((viewLine + 500) * 40);
        ObjectRecord& s = w().playerShots.slot[1];
        s.x = x;
        s.y = y;
        s.vx = 0;
        s.vy = 0;
        s.tick = 0;
        s.frame = 9;
        w().playerShots.active[1] = 1;
    }
    // A standing shot that hits the given cell in the next frame.
    void shotAtCell(int cell, int16_t xInCell = 8) {
        int row = (cell - 1) / 10;
        standingShot(32 * row - 50, static_cast<int16_t>(32 * ((cell - 1) % 10) + xInCell), 58);
    }
};

TEST(Player, DirectionTableAndWhatCountsAsAChange) {
    struct Row {
        uint8_t control;
        int vx, vy, frame, shot;
    };
    for (Row r : {Row{0x01, 0, -3, 0, 9}, Row{0x02, 0, 3, 1, 9}, Row{0x04, 3, 0, 3, 8},
                  Row{0x08, -3, 0, 2, 8}, Row{0x05, 3, -3, 5, 10}, Row{0x09, -3, -3, 4, 11},
                  Row{0x0A, -3, 3, 7, 10}, Row{0x06, 3, 3, 6, 11}, Row{0x14, 3, 0, 3, 8}}) {
        SCOPED_TRACE(static_cast<int>(r.control));
        PlayerRig rig;
        rig.frame(r.control);
        EXPECT_EQ(rig.player().vx, r.vx);
        EXPECT_EQ(rig.player().vy, r.vy);
        EXPECT_EQ(rig.player().frame, r.frame);
        EXPECT_EQ(rig.w().shotSprite, r.shot);
        EXPECT_EQ(rig.w().lastControl, r.control);
    }

    PlayerRig rig;
    rig.frame(0x04);  // Right
    rig.frame(0x00);  // released: the ship flies on
    EXPECT_EQ(rig.player().vx, 3);
    EXPECT_EQ(rig.w().lastControl, 0x04);
    rig.frame(0x10);  // Fire alone is no steering
    EXPECT_EQ(rig.w().lastControl, 0x04);
    // Up + Down and Left + Right steer nowhere but still become the last control.
    for (int c : {0x03, 0x0C, 0x0F}) {
        rig.frame(static_cast<uint8_t>(c));
        EXPECT_EQ(rig.w().lastControl, c);
        EXPECT_EQ(rig.player().vx, 3);
        EXPECT_EQ(rig.player().vy, 0);
        EXPECT_EQ(rig.player().frame, 3);
    }
    // A turn already made is not made again while the control byte stays the same: a
    // player who flew Left and then was turned by hand keeps the new course.
    rig.frame(0x08);
    rig.player().vx = 0;
    rig.frame(0x08);
    EXPECT_EQ(rig.player().vx, 0);
    rig.frame(0x18);  // Fire pressed with Left: the byte changed, the row applies again
    EXPECT_EQ(rig.player().vx, -3);
}

TEST(Player, LimitsSettleOneStepBeyondTheTestedBounds) {
    struct Case {
        const char* name;
        uint16_t scroll;
        int16_t x;
        uint8_t control;
        uint16_t settledScroll;
        int16_t settledX;
    };
    for (Case c :
         {Case{"top", 17240, 150, 0x01, 17040, 150}, Case{"bottom", 56760, 150, 0x02, 57120, 150},
          Case{"left", 56000, 10, 0x09, 17040, -1}, Case{"right", 56000, 290, 0x06, 57120, 308}}) {
        SCOPED_TRACE(c.name);
        PlayerRig rig;
        rig.w().scrollOffset = c.scroll;
        rig.player().x = c.x;
        std::vector<uint16_t> scrolls;
        std::vector<int16_t> xs;
        for (int i = 0; i < 400; ++i) {
            rig.frame(c.control);
            scrolls.push_back(rig.w().scrollOffset);
            xs.push_back(rig.player().x);
        }
        for (int i = 396; i < 400; ++i) {
            EXPECT_EQ(scrolls[static_cast<size_t>(i)], c.settledScroll);
            EXPECT_EQ(xs[static_cast<size_t>(i)], c.settledX);
        }
        EXPECT_EQ(rig.player().vy, (c.control & 0x01) ? -3 : 3);
    }
}

TEST(Player, TheTopOfTheMapIsOvershotForOneFrame) {
    PlayerRig rig;
    std::vector<uint16_t> scrolls;
    for (int i = 0; i < 330; ++i) {
        rig.frame(0x01);
        scrolls.push_back(rig.w().scrollOffset);
    }
    // From 56000 three lines a frame: 17120, then one frame at 17000, then 17040 for good.
    EXPECT_EQ(scrolls[323], 17120);  // after frame 324
    EXPECT_EQ(scrolls[324], 17000);
    EXPECT_EQ(scrolls[325], 17040);
    EXPECT_EQ(scrolls[329], 17040);
    EXPECT_EQ(rig.w().viewLine, -74);
    EXPECT_EQ(rig.w().linesAboveMap, 74);
    // The ship drifts on when the key is let go.
    rig.frame(0x00);
    EXPECT_EQ(rig.w().scrollOffset, 17040);
    rig.w().scrollOffset = 56000;
    rig.frame(0x00);
    EXPECT_EQ(rig.w().viewLine, 900 - 3);
    EXPECT_EQ(rig.w().linesAboveMap, 0);
}

TEST(Player, FireHeldShootsOnTheFirstFrameThenEveryTenthAndAtMostThree) {
    PlayerRig rig;
    std::vector<int> fired;
    for (int i = 1; i <= 40; ++i) {
        rig.frame(0x11);  // Up + Fire
        if (rig.w().reloadTimer == 10) fired.push_back(i);
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 11, 21, 31}));

    // Flying level the shots stand still on the screen, so three fill the gun.
    PlayerRig level;
    level.player().vx = 0;
    level.player().vy = 0;
    level.w().lastControl = 0x10;
    fired.clear();
    for (int i = 1; i <= 45; ++i) {
        level.frame(0x10);
        if (level.w().reloadTimer == 10) fired.push_back(i);
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(level.activeShots(), 3);
    EXPECT_EQ(level.w().reloadTimer, 0);
    level.w().playerShots.active[2] = 0;  // a free slot fires at once
    level.frame(0x10);
    EXPECT_EQ(level.w().playerShots.active[2], 1);
}

TEST(Player, AShotLeavesTheShipWithThreeTimesItsSpeed) {
    PlayerRig rig;
    rig.frame(0x04);  // Right
    int16_t shipX = rig.player().x;
    rig.frame(0x14);
    const ObjectRecord& s = rig.w().playerShots.slot[1];
    ASSERT_EQ(rig.w().playerShots.active[1], 1);
    EXPECT_EQ(s.vx, 9);
    EXPECT_EQ(s.vy, 0);
    EXPECT_EQ(s.frame, 8);
    EXPECT_EQ(s.tick, 1);
    EXPECT_EQ(s.x, shipX + 3 + 9);  // fired where the ship now is, then moved once
    EXPECT_EQ(s.y, 75);
    rig.frame(0x04);
    EXPECT_EQ(s.x, shipX + 3 + 18);

    PlayerRig up;
    up.frame(0x11);
    EXPECT_EQ(up.w().playerShots.slot[1].vy, -9);
    EXPECT_EQ(up.w().playerShots.slot[1].y, 75 - 6);  // the scroll takes 3 off the 9
    // Off the screen the shot ends without being drawn.
    for (int i = 0; i < 12; ++i) up.frame(0x01);
    EXPECT_EQ(up.w().playerShots.slot[1].y, 75 - 6 * 13);
    EXPECT_EQ(up.w().playerShots.active[1], 0);
}

TEST(Player, TheShotWhistlesDownAndTheShipBlinksWhenInvisible) {
    PlayerRig rig;
    Pit& pit = rig.machine->pit;
    rig.standingShot(400, 100, 100);
    std::vector<uint32_t> divisors;
    for (int i = 1; i <= 36; ++i) {
        rig.frame(0);
        divisors.push_back(pit.channel2Divisor());
    }
    auto divisorOf = [](uint32_t hz) { return 1193181u / hz; };
    EXPECT_EQ(divisors[0], divisorOf(580));
    EXPECT_EQ(divisors[1], divisorOf(560));
    EXPECT_EQ(divisors[28], divisorOf(20));
    EXPECT_EQ(divisors[29], divisorOf(20));  // 0 Hz leaves the speaker alone
    EXPECT_EQ(divisors[30], divisorOf(20));
    EXPECT_EQ(divisors[35], divisorOf(120));

    // Shown on even frames only; the standing shot is drawn every frame.
    Vga& vga = rig.machine->vga;
    rig.w().playerVisible = 0;
    for (int i = 0; i < 4; ++i) {
        clearPlayArea(rig.g(), 0);
        rig.frame(0);
        bool even = rig.g().frameCount() % 2 == 0;
        EXPECT_EQ(vga.pixel(0, rig.player().x + 7, 75), even ? 15 : 0) << rig.g().frameCount();
        EXPECT_EQ(vga.pixel(0, 100, 100), 7);
    }
    rig.w().gunLevel = 3;  // the super gun's shots glow yellow
    rig.frame(0);
    EXPECT_EQ(vga.pixel(0, 100, 100), 14);
    EXPECT_EQ(rig.g().display.shadowColour, 7);
}

TEST(Player, TheCellUnderAShotRoundsHalvesAwayFromZero) {
    struct Case {
        int32_t viewLine;
        int16_t x, y;
        std::optional<int> cell;
    };
    const std::vector<Case> cases = {
        {100, 40, 60, 52},                       // 152 / 32 = 4.75
        {100, 40, 40, 42},                       // 4.125
        {0, 0, 24, 11},                          // exactly 0.5
        {-50, 40, 43, 2},                        // -0.47
        {-50, 40, 42, {}},                       // exactly -0.5: row -1
        {-74, 40, 50, {}},                       // -1 above the map: nothing is tested
        {-50, 300, 42, {}},                      // row -1, column 9: cell 0
        {925, 0, 93, {}},                        // 1010 / 32 = 31.56, row 32: cell 321
        {100, 320, 60, 61},                      // column 10 is the next row's first cell
        {100, 319, 60, 60}, {925, 64, 80, 313},  // the bottom row
        {925, 64, 93, {}},                       // below the map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewLine << " (" << c.x << "," << c.y << ")");
        MissionFixture f;
        for (int k = 1; k <= kCells; ++k) f.target(k, 1);
        PlayerRig rig(f);
        uint8_t control = 0;
        if (c.viewLine == -74) {
            // Only the top limit holds the view there: Up held against it.
            rig.standingShot(-74, c.x, static_cast<int16_t>(c.y - 3));
            rig.player().vy = -3;
            control = 0x01;
        } else {
            rig.standingShot(c.viewLine, c.x, c.y);
        }
        rig.frame(control);
        ASSERT_EQ(rig.w().viewLine, c.viewLine);
        std::vector<int> hit;
        for (int k = 1; k <= kCells; ++k)
            if (rig.g().map.cellHitPoints[k] != 1) hit.push_back(k);
        if (c.cell) {
            EXPECT_EQ(hit, std::vector<int>{*c.cell});
            EXPECT_EQ(rig.w().playerShots.active[1], 0);
        } else {
            EXPECT_TRUE(hit.empty());
            EXPECT_EQ(rig.w().playerShots.active[1], 1);  // flies on unseen
            EXPECT_EQ(rig.machine->vga.pixel(0, c.x, c.y), 0);
        }
    }
}

TEST(Player, AThreeCellTargetFallsOnTheSecondHitWithOnePraise) {
    MissionFixture f;
    const int m = 155;
    for (int c : {m, m + 1, m + 2}) {
        f.target(c, 2, m);
        f.block[c] = test::kTargetBlock;
    }
    f.target(40, 1);
    PlayerRig rig(f);
    Game& g = rig.g();
    ASSERT_EQ(g.counters.targetsLeft, 4);

    rig.shotAtCell(m + 2);  // any part of it takes the point off the master
    uint32_t seed = g.random.seed;
    rig.frame(0);
    EXPECT_EQ(g.map.cellHitPoints[m], 1);
    EXPECT_EQ(g.map.cellHitPoints[m + 2], 2);
    EXPECT_EQ(g.counters.targetsLeft, 4);
    EXPECT_EQ(g.counters.messageOn, 0);
    EXPECT_EQ(g.random.seed, seed);
    EXPECT_EQ(rig.w().explosions.active[1], 1);
    // The spent shot is drawn once more where it struck.
    EXPECT_EQ(rig.machine->vga.pixel(0, 32 * 6 + 8, 58), 7);

    rig.shotAtCell(m + 1, 20);
    rig.w().explosions.active.fill(0);
    rig.frame(0);
    EXPECT_EQ(g.counters.targetsLeft, 1);
    for (int c : {m, m + 1, m + 2}) {
        EXPECT_EQ(g.map.cellLink[c], 0) << c;
        EXPECT_LE(g.map.cellHitPoints[c], 0) << c;
        EXPECT_EQ(rig.machine->vga.pixel(kBackgroundStore, 32 * ((c - 1) % 10) + 5, 32 * 15 + 5),
                  test::kWreckColour)
            << c;
    }
    static const char* kPraise[] = {"NOT BAD !", "NICE JOB !", "GOOD SKILL ! ", "NICE SHOOT !",
                                    "GOOD JOB !"};
    uint32_t first = nextSeed(seed);
    EXPECT_EQ(g.counters.messageText, kPraise[(first >> 16) % 5]);
    EXPECT_EQ(g.counters.messageTimer, 80);
    EXPECT_EQ(g.counters.messageOn, 1);
    EXPECT_EQ(g.random.seed, advance(seed, 21));  // the praise, then ten x, y pairs
    // One at the shot, then ten around it: x drawn before y.
    int exploding = 0;
    for (int k = 1; k <= 10; ++k) exploding += rig.w().explosions.active[k];
    EXPECT_EQ(exploding, 10);
    EXPECT_EQ(rig.w().explosions.active[11], 1);  // the eleventh goes to the spare slot
    uint32_t s = first;
    s = nextSeed(s);
    int ex = 32 * 5 + 20 - 50 + static_cast<int>((s >> 16) % 100);
    s = nextSeed(s);
    int ey = 58 - 50 + static_cast<int>((s >> 16) % 100);
    EXPECT_EQ(rig.w().explosions.slot[2].x, ex);
    EXPECT_EQ(rig.w().explosions.slot[2].y, ey);
    // The page moved down the block rows for the wrecks is given back to the frame.
    EXPECT_EQ(g.display.drawPage, 0);
}

TEST(Player, ATargetReachingIntoLowerRowsIsWreckedThere) {
    MissionFixture f;
    const int m = 101;  // parts one and two rows down, to the right
    for (int c : {m, m + 11, m + 22}) {
        f.target(c, 1, m);
        f.block[c] = test::kTargetBlock;
    }
    f.target(m + 10, 1);  // a neighbour of its own stays standing
    PlayerRig rig(f);
    rig.shotAtCell(m);
    rig.frame(0);
    EXPECT_EQ(rig.g().counters.targetsLeft, 1);
    EXPECT_EQ(rig.g().map.cellHitPoints[m + 10], 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(rig.machine->vga.pixel(kBackgroundStore, 32 * row + 5, 32 * (10 + row) + 5),
                  test::kWreckColour)
            << row;
    EXPECT_EQ(rig.machine->vga.pixel(kBackgroundStore, 5, 32 * 11 + 5), 0);
}

TEST(Player, ATargetOnTheBottomRowLooksNoFurtherDown) {
    MissionFixture f;
    const int m = 318;
    for (int c : {m, m + 1, m + 2}) {
        f.target(c, 1, m);
        f.block[c] = test::kTargetBlock;
    }
    PlayerRig rig(f);
    Game& g = rig.g();
    Vga& vga = rig.machine->vga;
    ASSERT_EQ(g.counters.targetsLeft, 3);
    // The view cannot go low enough for shotAtCell: 925 + 75 - 8 = 992 lies in row 31.
    rig.standingShot(925, 32 * 7 + 8, 75);
    rig.frame(0);
    EXPECT_EQ(g.counters.targetsLeft, 0);
    for (int c : {m, m + 1, m + 2}) {
        EXPECT_EQ(g.map.cellLink[c], 0) << c;
        EXPECT_LE(g.map.cellHitPoints[c], 0) << c;
        EXPECT_EQ(vga.pixel(kBackgroundStore, 32 * ((c - 1) % 10) + 5, 32 * 31 + 5),
                  test::kWreckColour)
            << c;
    }
    // The two block rows below the map stay black.
    for (int line = 1024; line < 1088; ++line)
        for (int x = 0; x < 320; x += 8) ASSERT_EQ(vga.pixel(kBackgroundStore, x, line), 0);
    EXPECT_EQ(g.display.drawPage, 0);
}

TEST(Player, OneCellTargetsWithAndWithoutALinkToThemselves) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        MissionFixture f;
        f.target(52, 2, linked ? 52 : 0);
        f.block[52] = test::kTargetBlock;
        PlayerRig rig(f);
        Game& g = rig.g();
        rig.w().gunLevel = 3;
        rig.shotAtCell(52, 20);
        uint32_t seed = g.random.seed;
        rig.frame(0);
        EXPECT_EQ(g.counters.targetsLeft, 0);
        EXPECT_EQ(rig.machine->vga.pixel(kBackgroundStore, 32 + 5, 32 * 5 + 5), test::kWreckColour);
        int exploding = 0;
        for (int k = 1; k <= 11; ++k) exploding += rig.w().explosions.active[k];
        EXPECT_EQ(g.counters.messageOn, linked ? 1 : 0);
        EXPECT_EQ(g.random.seed, linked ? advance(seed, 21) : seed);
        if (!linked) {
            EXPECT_EQ(exploding, 5);  // where it struck, then four over the block
            struct P {
                int x, y;
            };
            int i = 2;
            for (P p : {P{32, 53}, P{52, 53}, P{32, 63}, P{52, 63}}) {
                EXPECT_EQ(rig.w().explosions.slot[i].x, p.x);
                EXPECT_EQ(rig.w().explosions.slot[i].y, p.y);
                ++i;
            }
            EXPECT_EQ(g.map.cellHitPoints[52], -1);
        } else {
            EXPECT_EQ(exploding, 11);
        }
    }
}

TEST(Player, ADamagedLinkNeverReachesOutsideTheMap) {
    MissionFixture f;
    f.target(52, 1).target(53, 1).target(54, 1);
    // The loader takes such links as they are.
    f.link[52] = 999;
    f.link[53] = 0xFFFF;
    f.link[54] = 321;
    PlayerRig rig(f);
    ASSERT_EQ(rig.g().map.cellLink[53], 0xFFFF);
    for (int c : {52, 53, 54}) {
        rig.shotAtCell(c);
        rig.frame(0);
        EXPECT_EQ(rig.g().map.cellHitPoints[c], 0) << c;
    }
    // Taken as plain targets of one cell.
    EXPECT_EQ(rig.g().counters.targetsLeft, 0);
    EXPECT_EQ(rig.g().counters.messageOn, 0);
}

}  // namespace
}  // namespace zk
