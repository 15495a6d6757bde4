// A mission flown frame by frame in the order of the game loop: the ship climbs, turns,
// shoots two targets to pieces, and the stars shine through the black between the walls.

#include <gtest/gtest.h>

#include <vector>

#include "game/display/palette.h"
#include "game/display/video.h"
#include "game/gameplay/player.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/stars.h"
#include "golden_support.h"
#include "kit/picture/png_io.h"
#include "mission_fixture.h"

namespace zk {
namespace {

using test::MissionFixture;

// Walls of ground down both sides, black in between, and three ground targets in the
// ship's path: a single one low down, a wide one of three cells higher up, and one to
// the side that is never shot.
MissionFixture frameMission() {
    MissionFixture f;
    for (int row = 0; row < kMapRows; ++row) {
        int first = 10 * row + 1;
        f.block[first] = f.block[first + 9] = test::kGroundBlock;
        if (row % 3 == 0) f.block[first + 1] = test::kGroundBlock;
        if (row % 4 == 1) f.block[first + 8] = test::kTurretBlock;
    }
    f.block[245] = test::kTargetBlock;
    f.target(245, 1);
    for (int c : {104, 105, 106}) {
        f.block[c] = test::kTargetBlock;
        f.target(c, 2, 104);
    }
    f.block[127] = test::kTargetBlock;
    f.target(127, 3);
    return f;
}

// What the player does: climb and shoot, swing right and back, let go for a moment
// (the ship flies on up and to the left), then climb again.
uint8_t scriptedControl(int frame) {
    if (frame <= 50) return 0x11;
    if (frame <= 70) return 0x15;
    if (frame <= 90) return 0x19;
    if (frame <= 100) return 0x00;
    return 0x11;
}

void playFrames(Game& game, int from, int to) {
    for (int frame = from; frame <= to; ++frame) {
        game.keyboard.controlByte = scriptedControl(frame);
        game.display.drawPage = static_cast<uint16_t>(kPage1 - game.display.drawPage);
        copyBackground(game, game.world.scrollOffset);
        drawStars(game);
        updatePlayer(game);
        if (game.frameCount() % 10 == 0) runSpawner(game);
        driftStars(game);
        setDisplayStart(game, game.display.drawPage);
    }
}

TEST(GameplayFrame, AMissionFlownInFrameOrder) {
    test::GameplayRig rig;
    Game& g = *rig.game;
    scatterStars(g);
    rig.provideMission(1, frameMission());
    loadMission(g, 1);
    g.world.scrollOffset = 56000;
    g.palette.currentPalette = g.palette.targetPalette;
    writeCurrentPalette(g);
    ASSERT_EQ(g.counters.targetsLeft, 5);

    playFrames(g, 1, 60);
    EXPECT_EQ(g.counters.targetsLeft, 4);  // the single target fell without praise
    EXPECT_EQ(g.counters.messageOn, 0);

    playFrames(g, 61, 205);
    EXPECT_EQ(g.frameCount(), 20 + 205);
    EXPECT_EQ(g.world.spawnTick, 20);
    EXPECT_EQ(g.world.player.x, 150 + 60 - 60 - 30);
    EXPECT_EQ(g.world.viewLine, 900 - 3 * 205);
    EXPECT_EQ(g.counters.targetsLeft, 1);  // the wide one is down, the side one stands
    EXPECT_EQ(g.counters.messageOn, 1);
    EXPECT_EQ(g.map.cellHitPoints[127], 3);

    // The picture that was just shown: ship, shots, the wreck and the stars.
    uint16_t shown = g.display.drawPage;
    std::string error;
    EXPECT_TRUE(writePngRgb((rig.directory / "gameplay_frame.png").string(),
                            test::renderPage(rig.machine->vga, shown), &error))
        << error;
    EXPECT_TRUE(test::matchesGolden(rig.machine->vga, shown, "gameplay_frame"));
}

}  // namespace
}  // namespace zk
