// Fades step the sixteen colours of play through the DAC.

#include "game/display/palette.h"

#include <gtest/gtest.h>

#include "game/display/video.h"
#include "machine/costs.h"
#include "test_support.h"

namespace zk {
namespace {

int retracesDuring(test::Rig& rig, void (*fade)(Game&)) {
    int64_t before = rig.machine->now();
    fade(*rig.game);
    double period = static_cast<double>(rig.machine->vga.refreshPeriodNs());
    return static_cast<int>(static_cast<double>(rig.machine->now() - before) / period + 0.5);
}

TEST(Palette, FadeInReachesEachTargetAtItsOwnPace) {
    test::Rig rig;
    Game& g = *rig.game;
    g.palette.targetPalette.fill(0);
    g.palette.targetPalette[0] = 63;
    g.palette.targetPalette[1] = 30;
    g.palette.targetPalette[2] = 1;
    setBlackPalette(g);
    EXPECT_EQ(retracesDuring(rig, fadeIn), 120);
    EXPECT_EQ(g.palette.currentPalette, g.palette.targetPalette);
    // The DAC shows the value before the last step's increase: 63 and 30 were reached
    // early, the single unit of the third component came in the very first step.
    EXPECT_EQ(rig.machine->vga.dac(0).r, 63);
    EXPECT_EQ(rig.machine->vga.dac(0).g, 30);
    EXPECT_EQ(rig.machine->vga.dac(0).b, 1);
}

// Records what the DAC shows for colour 0 at every refresh.
struct DacRecorder : Host {
    std::vector<Rgb6> shown;
    void onRefresh(Machine& m) override { shown.push_back(m.vga.dac(0)); }
};

TEST(Palette, EachComponentRisesAtItsOwnPace) {
    test::Rig rig;
    Game& g = *rig.game;
    g.palette.targetPalette.fill(0);
    g.palette.targetPalette[0] = 63;  // every step
    g.palette.targetPalette[1] = 30;  // every fourth step
    setBlackPalette(g);
    waitRetrace(g);
    DacRecorder recorder;
    rig.machine->attachHost(&recorder);
    fadeIn(g);
    waitRetrace(g);
    rig.machine->attachHost(nullptr);
    // Refresh k (from 1) shows what step k wrote, after k - 1 steps of increases:
    // red after every step, green after every fourth.
    ASSERT_GE(recorder.shown.size(), 121u);
    EXPECT_EQ(recorder.shown[63].r, 62);
    EXPECT_EQ(recorder.shown[64].r, 63);
    EXPECT_EQ(recorder.shown[64].g, 16);
    EXPECT_EQ(recorder.shown[119].g, 30);
    EXPECT_EQ(recorder.shown[120].g, 30);
}

TEST(Palette, FadeInToBlackStillTakesItsTime) {
    test::Rig rig;
    Game& g = *rig.game;
    g.palette.targetPalette.fill(0);
    setBlackPalette(g);
    EXPECT_EQ(retracesDuring(rig, fadeIn), 120);
    for (uint8_t c : g.palette.currentPalette) EXPECT_EQ(c, 0);
    // Colours 8..15 live in DAC entries 16..23.
    g.palette.targetPalette[3 * 9 + 2] = 63;
    setBlackPalette(g);
    fadeIn(g);
    EXPECT_EQ(rig.machine->vga.dac(17).b, 63);
}

TEST(Palette, FadeOutEndsBlackAndTakes64Retraces) {
    test::Rig rig;
    Game& g = *rig.game;
    for (size_t k = 0; k < 48; ++k) g.palette.targetPalette[k] = static_cast<uint8_t>(k + 10);
    g.palette.currentPalette = g.palette.targetPalette;
    EXPECT_EQ(retracesDuring(rig, fadeOut), 64);
    for (uint8_t c : g.palette.currentPalette) EXPECT_EQ(c, 0);
    EXPECT_EQ(rig.machine->vga.dac(23).b, 0);
    // From black it changes nothing but still takes its time.
    EXPECT_EQ(retracesDuring(rig, fadeOut), 64);
}

TEST(Palette, FadeOutStepObeysTheCounter) {
    test::Rig rig;
    Game& g = *rig.game;
    g.palette.targetPalette.fill(0);
    g.palette.targetPalette[0] = 63;  // period 1
    g.palette.targetPalette[1] = 36;  // period 1
    g.palette.targetPalette[2] = 35;  // period 2
    g.palette.targetPalette[3] = 10;  // period 7
    g.palette.currentPalette = g.palette.targetPalette;
    g.palette.fadeStepCounter = 0;
    fadeOutStep(g, 70);
    EXPECT_EQ(g.palette.currentPalette[0], 62);
    EXPECT_EQ(g.palette.currentPalette[1], 35);
    EXPECT_EQ(g.palette.currentPalette[2], 34);
    EXPECT_EQ(g.palette.currentPalette[3], 9);
    EXPECT_EQ(g.palette.fadeStepCounter, 1);
    fadeOutStep(g, 70);  // counter 1: only the period-1 components move
    EXPECT_EQ(g.palette.currentPalette[0], 61);
    EXPECT_EQ(g.palette.currentPalette[1], 34);
    EXPECT_EQ(g.palette.currentPalette[2], 34);
    EXPECT_EQ(g.palette.currentPalette[3], 9);
}

TEST(Palette, EightyOneStepsOfSeventyEndBlackFromAnyCounter) {
    for (uint16_t start : {uint16_t{0}, uint16_t{1}, uint16_t{17}, uint16_t{65535}}) {
        test::Rig rig;
        Game& g = *rig.game;
        for (size_t k = 0; k < 48; ++k) g.palette.targetPalette[k] = static_cast<uint8_t>(k + 1);
        g.palette.currentPalette = g.palette.targetPalette;
        g.palette.fadeStepCounter = start;
        for (int i = 0; i < 81; ++i) fadeOutStep(g, 70);
        for (uint8_t c : g.palette.currentPalette) EXPECT_EQ(c, 0) << "start " << start;
    }
}

TEST(Palette, EgaPathTouchesNothingAndWaitsForNothing) {
    test::Rig rig(true);
    Game& g = *rig.game;
    g.palette.targetPalette.fill(40);
    g.palette.currentPalette.fill(5);
    uint64_t ports = rig.machine->portAccesses();
    int64_t time = rig.machine->now();
    setBlackPalette(g);
    fadeIn(g);
    fadeOut(g);
    EXPECT_EQ(rig.machine->portAccesses(), ports);
    EXPECT_EQ(rig.machine->now(), time);
    for (uint8_t c : g.palette.currentPalette) EXPECT_EQ(c, 5);
}

// The title's fade works out every colour it would send to the DAC; on the EGA, with no
// DAC to send them to, that work still takes its time, and nothing else happens.
TEST(Palette, OnTheEgaAColourWorkedOutTakesItsTimeButReachesNoPort) {
    test::Rig ega(true);
    test::Rig vga(false);
    int64_t spent[2] = {};
    uint64_t ports[2] = {};
    for (test::Rig* rig : {&ega, &vga}) {
        const size_t k = rig == &ega ? 0 : 1;
        const int64_t time = rig->machine->now();
        const uint64_t before = rig->machine->portAccesses();
        for (int c = 16; c < 255; ++c) setDacEntry(*rig->game, static_cast<uint8_t>(c), 9, 9, 9);
        spent[k] = rig->machine->now() - time;
        ports[k] = rig->machine->portAccesses() - before;
    }
    EXPECT_EQ(ports[0], 0u);
    EXPECT_EQ(spent[0], 239 * 3 * costs::kDacComponentNs);
    EXPECT_GE(spent[1], spent[0]);
    EXPECT_LE(spent[1], spent[0] * 11 / 10);  // the VGA adds only its port writes
}

TEST(Palette, DirectDacWriteShowsUntilTheNextStep) {
    test::Rig rig;
    Game& g = *rig.game;
    g.palette.targetPalette.fill(20);
    setBlackPalette(g);
    setDacEntry(g, 0, 63, 63, 63);
    EXPECT_EQ(rig.machine->vga.dac(0).r, 63);
    g.palette.currentPalette.fill(0);
    fadeOutStep(g, 70);
    EXPECT_EQ(rig.machine->vga.dac(0).r, 0);
}

}  // namespace
}  // namespace zk
