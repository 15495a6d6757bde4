// The star field: where it is scattered, where it may shine, how it drifts and wraps.

#include <gtest/gtest.h>

#include "game/display/video.h"
#include "game/gameplay/stars.h"
#include "mission_fixture.h"

namespace zk {
namespace {

struct StarRig : test::GameplayRig {
    Stars& stars() { return game->stars; }
    // Every star out of the way, below the play area, except those a test places.
    void parkStars() {
        for (int i = 1; i <= kStarCount; ++i) {
            stars().starX[i] = 0;
            stars().starY[i] = 200;
        }
    }
};

TEST(Stars, ScatteredXThenYFromTheGenerator) {
    StarRig rig;
    rig.game->random.seed = 99;
    scatterStars(*rig.game);
    uint32_t s = 99;
    for (int i = 1; i <= kStarCount; ++i) {
        s = s * 134775813u + 1u;
        EXPECT_EQ(rig.stars().starX[i], (s >> 16) % 320) << i;
        s = s * 134775813u + 1u;
        EXPECT_EQ(rig.stars().starY[i], (s >> 16) % 140) << i;
    }
    EXPECT_EQ(rig.game->random.seed, s);
}

TEST(Stars, OnlyAWhollyBlackByteLetsAStarShine) {
    StarRig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    g.display.drawPage = kPage1;
    g.display.shadowColour = 14;  // whatever the caller had, it gets back
    rig.parkStars();
    auto place = [&](int i, int x, int y) {
        rig.stars().starX[i] = static_cast<uint16_t>(x);
        rig.stars().starY[i] = static_cast<uint8_t>(y);
    };
    place(1, 20, 10);  // black all round
    place(2, 43, 20);  // a colour-8 pixel (plane 3 only) elsewhere in its byte
    vga.pokePlane(3, static_cast<uint16_t>(kPage1 + 40 * 20 + 5), 0x01);
    place(3, 80, 30);  // drawn first ...
    place(4, 86, 30);  // ... so this one's byte is no longer black
    place(5, 319, 149);
    drawStars(g);
    EXPECT_EQ(vga.pixel(kPage1, 20, 10), 7);
    EXPECT_EQ(vga.pixel(kPage1, 43, 20), 0);
    EXPECT_EQ(vga.pixel(kPage1, 80, 30), 7);
    EXPECT_EQ(vga.pixel(kPage1, 86, 30), 0);
    EXPECT_EQ(vga.pixel(kPage1, 319, 149), 7);
    EXPECT_EQ(vga.pixel(kPage0, 20, 10), 0);  // only the page being drawn
    EXPECT_EQ(g.display.shadowColour, 14);
}

TEST(Stars, WrapAfterDrawingAndDriftWithTheShip) {
    StarRig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    rig.parkStars();
    Stars& s = rig.stars();
    s.starX[1] = 100;
    s.starY[1] = 2;
    s.starX[2] = 200;
    s.starY[2] = 149;
    g.world.player.vy = -3;
    drawStars(g);
    EXPECT_EQ(vga.pixel(0, 100, 2), 7);  // drawn at line 2, then wrapped
    EXPECT_EQ(s.starY[1], 149);
    EXPECT_EQ(s.starY[2], 149);
    driftStars(g);
    EXPECT_EQ(s.starY[1], 151);  // odd stars two lines, even ones one
    EXPECT_EQ(s.starY[2], 150);
    clearPlayArea(g, 0);
    drawStars(g);
    EXPECT_EQ(s.starY[1], 3);
    EXPECT_EQ(s.starY[2], 3);
    driftStars(g);
    EXPECT_EQ(s.starY[1], 5);
    EXPECT_EQ(s.starY[2], 4);
    // Level flight leaves them; flying down lifts them, in 8 bits.
    g.world.player.vy = 0;
    driftStars(g);
    EXPECT_EQ(s.starY[1], 5);
    g.world.player.vy = 3;
    s.starY[3] = 1;
    s.starY[4] = 0;
    driftStars(g);
    EXPECT_EQ(s.starY[1], 3);
    EXPECT_EQ(s.starY[2], 3);
    EXPECT_EQ(s.starY[3], 255);
    EXPECT_EQ(s.starY[4], 255);
    drawStars(g);
    EXPECT_EQ(s.starY[3], 3);
    EXPECT_EQ(s.starX[1], 100);
}

}  // namespace
}  // namespace zk
