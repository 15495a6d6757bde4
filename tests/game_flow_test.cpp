// One frame of play: the counters, the messages of the frame loop, the credit rule,
// the end of the power-ups, mission 9's colour pulse, the ship counter and the stars.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gameplay/mission_map.h"
#include "game/screens/mission_banner.h"
#include "game/screens/mission_play.h"
#include "game/screens/title_screen.h"
#include "mission_fixture.h"
#include "test_support.h"

namespace zk {
namespace {

using test::MissionFixture;

// A mission with one target far from the ship, so nothing ends it by accident.
struct FlowRig : test::GameplayRig {
    explicit FlowRig(uint8_t mission = 1) {
        MissionFixture f;
        f.target(5, 3);
        f.palette[9] = 252;  // colour 3: 63, 40, 20 once loaded
        f.palette[10] = 160;
        f.palette[11] = 80;
        provideMission(mission, f);
        Game& g = *game;
        g.counters.mission = mission;
        startMission(g, mission);
        g.world.scrollOffset = 56000;
        g.counters.ships = 20;
        g.counters.timePoints = 0;
    }
    Game& g() { return *game; }
};

TEST(PlayFrame, TimeMessagesAreStoredInEveryFrameOfTheirTimeAndShowFor89Frames) {
    FlowRig rig;
    Counters& c = rig.g().counters;
    c.timePoints = 99;
    rig.g().frameCount() = 29;  // the next frame is a tenth frame
    playFrame(rig.g());
    EXPECT_EQ(c.timePoints, 100);
    EXPECT_EQ(c.messageText, "100 TIME POINTS REMAIN");
    EXPECT_EQ(c.messageTimer, 79);  // drawn once already
    int shown = 1;
    while (c.messageOn == 1) {
        playFrame(rig.g());
        ++shown;
    }
    EXPECT_EQ(shown, 89);
    EXPECT_EQ(c.timePoints, 108);
}

TEST(PlayFrame, OneShipLeftReplacesEveryEarlierMessageForOneFrame) {
    FlowRig rig;
    Counters& c = rig.g().counters;
    c.ships = 1;
    showMessage(rig.g(), "SOMETHING ELSE", 50);
    playFrame(rig.g());
    EXPECT_EQ(c.messageText, "ONE SHIP LEFT ");
    EXPECT_EQ(c.messageOn, 0);  // one frame: drawn, and done
}

TEST(PlayFrame, TheCreditRuleGivesTwentyShipsForACredit) {
    FlowRig rig;
    Counters& c = rig.g().counters;
    c.ships = 0;
    c.credits = 2;
    playFrame(rig.g());
    EXPECT_EQ(c.ships, 20);
    EXPECT_EQ(c.credits, 1);
    EXPECT_EQ(c.messageText, "YOU HAVE ONLY 1 CREDITS");
    EXPECT_EQ(c.messageTimer, 99);
    EXPECT_TRUE(missionGoesOn(rig.g()));

    // Without a credit the loop ends in the frame in which the ships are gone, even when
    // the last target falls in the same frame.
    c.ships = -1;
    c.credits = 0;
    playFrame(rig.g());
    EXPECT_EQ(c.ships, -1);
    EXPECT_FALSE(missionGoesOn(rig.g()));
    c.ships = 3;
    c.targetsLeft = 0;
    EXPECT_FALSE(missionGoesOn(rig.g()));
}

TEST(PlayFrame, PowerUpsEndWhenTheirCountersWrap) {
    FlowRig rig;
    Counters& c = rig.g().counters;
    World& w = rig.g().world;
    c.invisibleTimer = 65535;
    w.playerVisible = 0;
    c.superGunTimer = 65535;
    w.gunLevel = 2;
    playFrame(rig.g());
    EXPECT_EQ(w.playerVisible, 1);
    EXPECT_EQ(w.gunLevel, 1);
    EXPECT_EQ(c.messageText, "INVISIBLE ENDED");
    EXPECT_EQ(c.messageTimer, 99);

    // A ship that was never invisible is not told so when the counter wraps.
    showMessage(rig.g(), "X", 1);
    playFrame(rig.g());
    c.invisibleTimer = 65535;
    playFrame(rig.g());
    EXPECT_EQ(c.invisibleTimer, 0);
    EXPECT_EQ(c.messageOn, 0);
}

// A mission flown for hours keeps its time at the top of 16 bits: it never wraps to a
// small time that would be kept as the best; the total time goes on counting.
TEST(PlayFrame, TheMissionTimeStopsAtItsTopInsteadOfWrapping) {
    FlowRig rig;
    Game& g = rig.g();
    Counters& c = g.counters;
    c.timePoints = 65534;
    c.totalTime = 65534;
    for (int frame = 0; frame < 30; ++frame) playFrame(g);
    EXPECT_EQ(c.timePoints, 65535);
    EXPECT_EQ(c.totalTime, 65537u);
}

TEST(PlayFrame, MissionNinePulsesColourThreeThroughTheDac) {
    FlowRig rig(9);
    Game& g = rig.g();
    ASSERT_EQ(g.palette.targetPalette[9], 63);
    g.frameCount() = 99;  // frameCount mod 100 is 0 in the first frame
    auto red = [&] { return g.machine.vga.dac(3).r; };
    playFrame(g);
    EXPECT_EQ(red(), 63);  // written with the factor before the step
    std::vector<int> reds;
    for (int i = 0; i < 60; ++i) {
        playFrame(g);
        reds.push_back(red());
    }
    // Down by 0.02 a frame for 25 frames, then it holds just under a half (the double
    // that 25 steps of 0.02 leave), and rises again after frame 50 of the period.
    EXPECT_EQ(reds[0], 61);   // trunc(63 * 0.98)
    EXPECT_EQ(reds[24], 31);  // trunc(63 * 0.4999999...)
    EXPECT_EQ(reds[40], 31);
    EXPECT_GT(reds[59], reds[50]);
    EXPECT_LT(g.counters.fadeFactor, 1.0);
}

TEST(PlayFrame, MissionNineOnTheEgaTouchesNoDac) {
    FlowRig rig(9);
    rig.g().display.egaOnly = 1;
    const auto before = rig.g().machine.vga.dac(3);
    for (int i = 0; i < 30; ++i) playFrame(rig.g());
    const auto after = rig.g().machine.vga.dac(3);
    EXPECT_EQ(before.r, after.r);
    EXPECT_EQ(before.g, after.g);
    EXPECT_EQ(before.b, after.b);
}

TEST(PlayFrame, TheShipCounterDrawsOneSilhouettePerShip) {
    FlowRig rig;
    Game& g = rig.g();
    g.counters.ships = 3;
    playFrame(g);
    const uint16_t page = g.display.drawPage;
    auto colourAt = [&](int x, int y) { return g.machine.vga.pixel(page, x, y); };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colourAt(8 * i + 1, 141), 7) << "ship " << i;
    EXPECT_NE(colourAt(8 * 3 + 1, 141), 7);
}

TEST(PlayFrame, StarsDriftAgainstTheShipsVerticalMotion) {
    FlowRig rig;
    Game& g = rig.g();
    for (int i = 1; i <= kStarCount; ++i) g.stars.starY[i] = 60;
    g.world.player.vy = -3;  // climbing: the stars move down, odd ones twice as fast
    playFrame(g);
    EXPECT_EQ(g.stars.starY[1], 62);
    EXPECT_EQ(g.stars.starY[2], 61);
    g.world.player.vy = 0;
    g.world.player.vx = 3;
    g.world.lastControl = 0x04;
    playFrame(g);
    EXPECT_EQ(g.stars.starY[1], 62);
    EXPECT_EQ(g.stars.starY[2], 61);
}

TEST(PlayFrame, CountsItsFramesAndTheControlItRead) {
    FlowRig rig;
    Game& g = rig.g();
    g.playFrameNumber = 0;
    g.keyboard.controlByte = 0x11;
    playFrame(g);
    playFrame(g);
    EXPECT_EQ(g.playFrameNumber, 2);
    EXPECT_EQ(g.frameControl, 0x11);
    EXPECT_EQ(g.frameCount(), 22);
}

TEST(MissionBanner, TextsOfTheMissions) {
    EXPECT_EQ(bannerText(1), "MISSION ONE");
    EXPECT_EQ(bannerText(3), "MISSION THREE");
    EXPECT_EQ(bannerText(10), "MISSION TEN");
    EXPECT_EQ(bannerText(11), "MISSION ");
}

TEST(MissionBanner, LeavesTwentyShipsNoTimeEmptyPoolsAndTheMessage) {
    FlowRig rig;
    Game& g = rig.g();
    g.counters.ships = 3;
    g.counters.timePoints = 77;
    g.world.enemies.active[4] = 1;
    g.world.enemyShots.active[50] = 1;
    g.world.pickups.active[1] = 1;
    g.world.explosions.active[10] = 1;
    g.world.playerShots.active[2] = 1;
    missionBanner(g, 3);
    EXPECT_EQ(g.counters.ships, 20);
    EXPECT_EQ(g.counters.timePoints, 0);
    EXPECT_EQ(g.world.enemies.active[4], 0);
    EXPECT_EQ(g.world.enemyShots.active[50], 0);
    EXPECT_EQ(g.world.pickups.active[1], 0);
    EXPECT_EQ(g.world.explosions.active[10], 0);
    EXPECT_EQ(g.world.playerShots.active[2], 1);  // the player's shots are not touched
    EXPECT_EQ(g.counters.messageText, "MISSION THREE");
    EXPECT_EQ(g.counters.messageTimer, 50);
    EXPECT_EQ(g.sound.musicMode, kMusicTuneB);
    EXPECT_EQ(g.display.shadowColour, 7);
}

TEST(GameSetup, OnlyMissionsOutsideOneToTenAreRefused) {
    EXPECT_EQ(checkSetup({1, 10, 3}), nullptr);
    EXPECT_EQ(checkSetup({10, 10, 0}), nullptr);
    EXPECT_NE(checkSetup({0, 1, 0}), nullptr);
    EXPECT_EQ(checkSetup({1, 0, 0}), nullptr);  // the first mission alone, then the end
    EXPECT_EQ(checkSetup({5, 4, 0}), nullptr);
    EXPECT_NE(checkSetup({11, 11, 0}), nullptr);
    EXPECT_NE(checkSetup({1, 11, 0}), nullptr);
}

TEST(GameSetup, TheFirstThreeBytesOfCfgCount) {
    GameSetup setup{7, 7, 7};
    EXPECT_EQ(parseSetup(std::vector<uint8_t>{2, 5}, setup),
              "is 2 bytes long; it must hold 3: first mission, last mission, credits");
    EXPECT_EQ(parseSetup(std::vector<uint8_t>{5, 12, 0}, setup),
              "the last mission (byte 1) must be 0 to 10");
    EXPECT_EQ(setup.mission, 7);  // a refused file leaves the set-up as it was
    EXPECT_EQ(parseSetup(std::vector<uint8_t>{2, 5, 3, 0xFF}, setup), "");
    EXPECT_EQ(setup.mission, 2);
    EXPECT_EQ(setup.lastMission, 5);
    EXPECT_EQ(setup.credits, 3);

    test::Rig rig;
    rig.machine->dos.provideFile("cfg", {1});
    EXPECT_EQ(test::exitCodeOf([&] { readSetup(*rig.game); }), 1);
    EXPECT_EQ(rig.printed.back(),
              "\"cfg\": is 1 bytes long; it must hold 3: first mission, last mission, credits");
}

}  // namespace
}  // namespace zk
