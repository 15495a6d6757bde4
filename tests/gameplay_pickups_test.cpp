// Pickups: their drift, collection and the four effects with their tone sweeps.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/gameplay/pickups.h"
#include "machine/host.h"
#include "mission_fixture.h"

namespace zk {
namespace {

// Drops pickups near a ship at a known place, runs updatePickups and reads back what changed in
// the world, the counters, the speaker log and the palette. These constants are indices into
// objectTemplates, from which drop copies a whole record into a pool slot. A collected pickup
// frees its slot, applies its effect, sets a message and plays its whole tone sweep before
// updatePickups returns, so one call is enough to see the result. The speaker's counts are
// compared with a list worked out from the sweep's frequencies.
constexpr int kExtraShip = 13, kInvisibility = 14, kBomb = 15, kSuperGun = 16;

struct PickupRig : test::GameplayRig {
    Game& g() { return *game; }
    World& w() { return game->world; }

    // The ship's box runs from 150 to 166 across and from 75 to 91 down; the positions used in the
    // tests are chosen around it. The speaker log is emptied last, so that it holds only what the
    // test itself causes.
    explicit PickupRig(bool ega = false) {
        game->display.egaOnly = ega ? 1 : 0;
        w().player.x = 150;
        w().player.y = 75;
        w().player.width = 16;
        w().player.height = 16;
        w().playerVisible = 1;
        w().gunLevel = 1;
        g().counters.ships = 4;
        machine->pit.speakerLog().clear();
    }
    // The returned reference is the live slot, so a test can set a course before the update and
    // read the moved record after it. The template copy comes first because it would overwrite x
    // and y.
    ObjectRecord& drop(int templateNumber, int16_t x, int16_t y, int k = 1) {
        w().pickups.active[k] = 1;
        ObjectRecord& p = w().pickups.slot[k];
        p = w().objectTemplates[static_cast<size_t>(templateNumber)];
        p.x = x;
        p.y = y;
        return p;
    }
    // The counts channel 2 was given, leaving out the one it had before the gate
    // opened.
    std::vector<uint32_t> divisors() {
        // Repeats of the same count in a row are merged, to match the list that sweepDivisors
        // builds.
        std::vector<uint32_t> out;
        for (const SpeakerEvent& e : machine->pit.speakerLog())
            if (e.divisor != 65536 && (out.empty() || out.back() != e.divisor))
                out.push_back(e.divisor);
        return out;
    }
};

// The timer's input clock divided by the pitch, rounded down: 900 Hz gives 1325.
uint32_t divisorFor(uint32_t hz) {
    return 1193181u / hz;
}

// A sweep as the speaker hears it: neighbouring frequencies may share a count.
std::vector<uint32_t> sweepDivisors(uint32_t from, uint32_t to) {
    // High pitches lie closer together than whole counts do: 5000 Hz and 5001 Hz both give 238,
    // which is entered once.
    std::vector<uint32_t> out;
    for (uint32_t f = from; f <= to; ++f)
        if (out.empty() || out.back() != divisorFor(f)) out.push_back(divisorFor(f));
    return out;
}

TEST(Pickups, DriftAgainstTheEnemysCourseWithTheScroll) {
    PickupRig rig;
    rig.w().player.vy = -3;
    ObjectRecord& p = rig.drop(kBomb, 40, 20);
    p.vx = -1;
    p.vy = -1;
    for (int frame = 0; frame < 5; ++frame) updatePickups(rig.g());
    EXPECT_EQ(p.x, 35);
    // The player's -3 scrolls the view so that things move 3 down the screen, and the pickup's own
    // -1 takes one back: 2 a frame, from 20 to 30.
    EXPECT_EQ(p.y, 20 + 5 * (3 - 1));
    EXPECT_EQ(p.tick, 20);
    EXPECT_EQ(p.frame, 74);  // one step at tick 20
    EXPECT_EQ(rig.w().pickups.active[1], 1);
}

TEST(Pickups, EqualCoordinatesAreNotTouching) {
    // The pickup is 10 by 10. At x 141 its right edge is 151, past the ship's 150, and it is
    // taken; at 140 the edge only meets 150 and it is not. The first two cases overlap the ship
    // but share its left or top coordinate, which also counts as a miss.
    for (auto [x, y, taken] :
         {std::tuple{150, 70, false}, std::tuple{145, 75, false}, std::tuple{151, 74, true},
          std::tuple{141, 66, true}, std::tuple{140, 66, false}, std::tuple{165, 90, true},
          std::tuple{166, 80, false}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        PickupRig rig;
        rig.drop(kExtraShip, static_cast<int16_t>(x), static_cast<int16_t>(y));
        updatePickups(rig.g());
        EXPECT_EQ(rig.w().pickups.active[1], taken ? 0 : 1);
        EXPECT_EQ(rig.g().counters.ships, taken ? 5 : 4);
    }
}

TEST(Pickups, EachKindItsEffectSweepAndMessage) {
    struct Case {
        int templateNumber;
        uint32_t from, to;  // the sweep, in hertz
        const char* message;
    };
    for (Case c : {Case{kExtraShip, 900, 3000, "YOU PICK UP EXTRA SHIP"},
                   Case{kInvisibility, 200, 1500, "YOU STAND INVISIBLE"},
                   Case{kSuperGun, 5000, 8000, "SUPER GUN LEFT"}}) {
        SCOPED_TRACE(c.message);
        PickupRig rig;
        // Two pixels in from the ship's corner on both axes, clear of the equal-coordinate cases.
        rig.drop(c.templateNumber, 152, 77);
        int64_t before = rig.machine->now();
        updatePickups(rig.g());
        Counters& counters = rig.g().counters;
        EXPECT_EQ(counters.messageText, c.message);
        EXPECT_EQ(counters.messageTimer, 50);
        EXPECT_EQ(counters.messageOn, 1);
        // Each check below also proves that the other kinds leave this value alone.
        EXPECT_EQ(counters.ships, c.templateNumber == kExtraShip ? 5 : 4);
        EXPECT_EQ(rig.w().playerVisible, c.templateNumber == kInvisibility ? 0 : 1);
        EXPECT_EQ(counters.invisibleTimer, c.templateNumber == kInvisibility ? 300 : 0);
        EXPECT_EQ(rig.w().gunLevel, c.templateNumber == kSuperGun ? 3 : 1);
        EXPECT_EQ(counters.superGunTimer, c.templateNumber == kSuperGun ? 200 : 0);

        // Every whole frequency once, rising, and the last one stays.
        EXPECT_EQ(rig.divisors(), sweepDivisors(c.from, c.to));
        EXPECT_TRUE(rig.machine->pit.speakerOn());
        // Each step costs a few port writes: an audible chirp, not an instant.
        EXPECT_GT(rig.machine->now() - before, int64_t{10'000'000});
        EXPECT_TRUE(rig.machine->interruptsEnabled());
    }
}

// The limit holds back only the count; the pickup is still used up in sound and message.
TEST(Pickups, TwentyShipsIsTheMostButTheSweepStillPlays) {
    PickupRig rig;
    rig.g().counters.ships = 20;
    rig.drop(kExtraShip, 152, 77);
    updatePickups(rig.g());
    EXPECT_EQ(rig.g().counters.ships, 20);
    EXPECT_EQ(rig.divisors().back(), divisorFor(3000));
    EXPECT_EQ(rig.g().counters.messageText, "YOU PICK UP EXTRA SHIP");
}

TEST(Pickups, AnInvisibleShipStillCollects) {
    PickupRig rig;
    rig.w().playerVisible = 0;
    rig.drop(kSuperGun, 152, 77);
    updatePickups(rig.g());
    EXPECT_EQ(rig.w().pickups.active[1], 0);
    EXPECT_EQ(rig.w().gunLevel, 3);
}

TEST(Pickups, EffectsOffSweepSilently) {
    PickupRig rig;
    // Storing the setting is not enough for the test: applySoundSetting has to follow before the
    // pickup is touched.
    rig.g().counters.soundSetting = 2;
    applySoundSetting(rig.g());
    rig.drop(kInvisibility, 152, 77);
    updatePickups(rig.g());
    EXPECT_TRUE(rig.machine->pit.speakerLog().empty());
    EXPECT_EQ(rig.w().playerVisible, 0);
}

// Watches DAC entry 0 at every refresh, as a monitor would show it.
struct FlashWatcher : Host {
    int whiteRefreshes = 0;
    void onRefresh(Machine& machine) override {
        // DAC channels have 6 bits, so 63 in all three is full white.
        Rgb6 c = machine.vga.dac(0);
        if (c.r == 63 && c.g == 63 && c.b == 63) ++whiteRefreshes;
    }
};

TEST(Pickups, TheBombClearsTheSkyAndFlashesForItsSweep) {
    PickupRig rig;
    FlashWatcher watcher;
    rig.machine->attachHost(&watcher);
    World& w = rig.w();
    // Gaps between the slots show that the bomb goes through the whole pool and does not stop at
    // the first empty one.
    for (int k : {2, 5, 9}) {
        w.enemies.active[k] = 1;
        w.enemies.slot[k].x = static_cast<int16_t>(20 * k);
        w.enemies.slot[k].vx = 2;
    }
    for (int k = 1; k <= 51; ++k) w.enemyShots.active[k] = 1;
    rig.drop(kBomb, 152, 77);
    rig.g().random.seed = 4242;
    updatePickups(rig.g());

    for (int k = 1; k <= 10; ++k) EXPECT_EQ(w.enemies.active[k], 0) << k;
    for (int k = 1; k <= 50; ++k) EXPECT_EQ(w.enemyShots.active[k], 0) << k;
    // One piece each, with the enemy's course, and no pickups.
    EXPECT_EQ(w.explosions.active[3], 1);
    // Pieces are made in slot order, so the third belongs to enemy 9, at 20 * 9 = 180.
    EXPECT_EQ(w.explosions.slot[3].x, 180);
    EXPECT_EQ(w.explosions.slot[3].vx, 2);
    EXPECT_EQ(w.explosions.active[4], 0);
    EXPECT_EQ(w.pickups.active[2], 0);

    // Exactly one draw is allowed, the one for the praise, so the pieces must not use the
    // generator. The product wraps at 32 bits and the seed becomes 488348379; its upper half is
    // 7451, and 7451 % 5 picks entry 1.
    uint32_t seed = 4242u * 134775813u + 1u;
    EXPECT_EQ(rig.g().random.seed, seed);
    EXPECT_EQ(rig.g().counters.messageText, std::string(kPraiseTexts[(seed >> 16) % 5]));
    EXPECT_EQ(rig.g().counters.messageTimer, 50);

    // White for the length of the sweep (about 0.1 s: several refreshes), black after.
    EXPECT_GE(watcher.whiteRefreshes, 3);
    Rgb6 after = rig.machine->vga.dac(0);
    EXPECT_EQ(after.r + after.g + after.b, 0);
    // At 18 Hz the count would be 66287, too large for the timer's 16 bits; 19 Hz gives 62799,
    // which fits.
    EXPECT_EQ(rig.divisors(), sweepDivisors(19, 5000));  // 18 Hz and less leave it be
    // The watcher is declared after the rig and so destroyed before it; detaching keeps the
    // machine from holding a dead pointer.
    rig.machine->attachHost(nullptr);
}

TEST(Pickups, NoFlashOnAnEga) {
    PickupRig rig(true);
    FlashWatcher watcher;
    rig.machine->attachHost(&watcher);
    // Entry 0 is compared with its own earlier value, so that a write of black after the sweep
    // would be noticed too if the entry held another colour.
    Rgb6 before = rig.machine->vga.dac(0);
    // Setting 0 must keep the speaker log empty as well, just as 2 does above.
    rig.g().counters.soundSetting = 0;
    applySoundSetting(rig.g());
    rig.drop(kBomb, 152, 77);
    updatePickups(rig.g());
    EXPECT_EQ(watcher.whiteRefreshes, 0);
    Rgb6 after = rig.machine->vga.dac(0);
    EXPECT_EQ(std::tuple(after.r, after.g, after.b), std::tuple(before.r, before.g, before.b));
    EXPECT_TRUE(rig.machine->pit.speakerLog().empty());
    EXPECT_EQ(rig.w().pickups.active[1], 0);
    rig.machine->attachHost(nullptr);
}

}  // namespace
}  // namespace zk
