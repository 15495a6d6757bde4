// Mission files: parsing, the refusal of damaged files, and the background build.

#include <gtest/gtest.h>

#include "game/display/video.h"
#include "game/gameplay/mission_map.h"
#include "mission_fixture.h"

namespace zk {
namespace {

using test::MissionFixture;

// Follows a mission from its file name and bytes to a map that is ready to fly. MissionFixture
// holds the fields and serialises them, parseMission turns the bytes into a MissionMap and returns
// an empty string or the fault, and loadMission does the same for a file on the rig's disk.
// Loading also draws the background, counts the targets and places the player, or ends the program
// with a printed fault. The last two tests divide the world's state into what a load sets afresh
// and what it must leave as it was.
TEST(MissionMap, FileNamesCarryTheNumberWithoutLeadingZeros) {
    EXPECT_EQ(missionFileName(1), "mapl1");
    EXPECT_EQ(missionFileName(10), "mapl10");
    EXPECT_EQ(missionFileName(255), "mapl255");
}

TEST(MissionMap, ParseFillsEveryArrayAndTheFlightScripts) {
    MissionFixture f;
    // Each array gets its value at a different cell, so a parser that mixes up two arrays or
    // shifts one by a cell fails here.
    f.block[1] = 3;
    f.shotDirs[2] = 0x30;
    f.hitPoints[3] = -3;
    f.rate[4] = 255;
    f.shotSpeed[5] = 2;
    f.missile[6] = 1;
    f.shotTemplate[320] = 22;
    f.link[300] = 0x0123;  // both bytes of the word count
    f.releases(17, 7, 3);
    // Byte 0 is 9 and byte i is -i, so byte 39 must come back as -39. A record carries 40 bytes
    // but a script entry has room for more, and byte 40 must stay 0.
    MissionFixture::Record second;
    second.cell = 17;
    for (int i = 0; i < 40; ++i)
        second.bytes[static_cast<size_t>(i)] = static_cast<int8_t>(i == 0 ? 9 : -i);
    f.records.push_back(second);                            // the later record for a cell wins
    f.releases(0, 8).releases(321, 8).releases(0xFFFF, 8);  // no such cells: read past

    MissionMap map;
    // The last argument is the number of blocks in the bank: with 4, block 3 is accepted and block
    // 4 refused.
    ASSERT_EQ(parseMission(f.serialise(), map, 4), "");
    EXPECT_EQ(map.cellBlock[1], 3);
    EXPECT_EQ(map.cellBlock[2], kNoBlock);
    EXPECT_EQ(map.cellShotDirs[2], 0x30);
    EXPECT_EQ(map.cellHitPoints[3], -3);
    EXPECT_EQ(map.cellRate[4], 255);
    EXPECT_EQ(map.cellShotSpeed[5], 2);
    EXPECT_EQ(map.cellMissile[6], 1);
    EXPECT_EQ(map.cellShotTemplate[320], 22);
    EXPECT_EQ(map.cellLink[300], 0x0123);
    EXPECT_EQ(map.flightScripts[17][0], 9);
    EXPECT_EQ(map.flightScripts[17][1], -1);
    EXPECT_EQ(map.flightScripts[17][39], -39);
    EXPECT_EQ(map.flightScripts[17][40], 0);
    // Template 8 from the records for cells 0, 321 and 0xFFFF must not have landed in a real cell.
    for (int c = 1; c <= kCells; ++c) {
        if (c == 17) continue;
        EXPECT_EQ(map.flightScripts[c][0], 0) << c;
    }
}

TEST(MissionMap, AFileEndingAfterThePaletteReleasesNothing) {
    MissionFixture f;
    auto bytes = f.serialise();
    ASSERT_EQ(bytes.size(), kMissionHeaderSize);
    MissionMap map;
    map.flightScripts[5][0] = 7;  // left over from an earlier mission
    // The scripts have to be cleared even when no record follows the header, or cell 5 would still
    // release template 7 from the earlier mission.
    ASSERT_EQ(parseMission(bytes, map, 4), "");
    for (int c = 1; c <= kCells; ++c)
        for (int8_t b : map.flightScripts[c]) ASSERT_EQ(b, 0);
}

TEST(MissionMap, ParseRefusesDamagedFilesAndLeavesTheMapAlone) {
    auto withRecord = [] {
        MissionFixture f;
        f.releases(1, 5);
        return f;
    };
    // Cuts or zero-pads a file that is otherwise good, so that its length is the only thing wrong
    // with it.
    auto resized = [&](size_t n) {
        auto b = withRecord().serialise();
        b.resize(n, 0);
        return b;
    };
    auto changed = [&](auto change) {
        MissionFixture f = withRecord();
        change(f);
        return f.serialise();
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    // A record takes 42 bytes, 2 for the cell and 40 for the script. The first "cut short" case
    // holds one whole record and 41 bytes of the next. The 32042-byte case holds whole records
    // throughout, so only the size limit can refuse it.
    const std::vector<Case> cases = {
        {resized(2935), "shorter than 2936 bytes"},
        {resized(0), "shorter than 2936 bytes"},
        {resized(kMissionHeaderSize + 42 + 41), "cut short"},
        {resized(kMissionHeaderSize + 1), "cut short"},
        {resized(32000 + 42), "longer than 32000 bytes"},
        {changed([](MissionFixture& f) { f.block[33] = 4; }), "cell 33: block 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        MissionMap map;
        // A marker the files do not contain. The bad block sits in cell 33, so a parser that
        // stored cells while still checking them would have overwritten cell 1 before finding the
        // fault.
        map.cellBlock[1] = 42;
        std::string fault = parseMission(c.bytes, map, 4);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_EQ(map.cellBlock[1], 42);
    }
    // What stays allowed: the last block of the bank, "no block", a link to the last
    // cell, negative template bytes (the cell releases nothing) and a file of exactly
    // 32000 bytes; and values the game guards where it uses them: links outside the map,
    // template numbers past the table.
    MissionFixture f;
    f.block[1] = 3;
    f.block[2] = kNoBlock;
    f.link[300] = 320;
    f.link[77] = 321;
    f.link[78] = 0xFFFF;
    f.shotTemplate[7] = 23;
    f.shotTemplate[8] = 255;
    f.releases(3, -100);
    f.releases(250, 23);
    f.releases(251, 127);
    MissionMap map;
    EXPECT_EQ(parseMission(f.serialise(), map, 4), "");
    EXPECT_EQ(map.cellLink[77], 321);
    EXPECT_EQ(map.cellLink[78], 0xFFFF);
    EXPECT_EQ(map.cellShotTemplate[8], 255);
    EXPECT_EQ(map.flightScripts[250][0], 23);
    EXPECT_EQ(map.flightScripts[251][0], 127);
    auto full = f.serialise();
    // With a 2936-byte header, 29064 bytes remain, which is exactly 692 records, so the file
    // reaches 32000 with none cut. The padding reads as records for cell 0, which are passed over.
    full.resize(kMissionHeaderSize + 42 * ((32000 - kMissionHeaderSize) / 42), 0);
    EXPECT_EQ(parseMission(full, map, 4), "");
}

TEST(MissionMap, LoadMissionStopsWithTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no file at all
        const char* fault;
    };
    MissionFixture bad;
    bad.block[12] = 200;
    auto resized = [](size_t n) {
        auto b = MissionFixture().serialise();
        b.resize(n, 0);
        return b;
    };
    // The "cut" file has one whole record and 8 bytes more. The "long" one does not end on a whole
    // record either, yet it must be reported for its length.
    const std::vector<Case> cases = {
        {"missing", {}, "not found"},
        {"short", resized(100), "shorter than 2936 bytes"},
        {"cut", resized(kMissionHeaderSize + 50), "cut short"},
        {"long", resized(40000), "longer than 32000 bytes"},
        {"block", bad.serialise(), "cell 12: block 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GameplayRig rig;
        // With no bytes the file is never provided, which gives the "not found" case.
        if (!c.bytes.empty()) rig.machine->dos.provideFile("mapl3", c.bytes);
        // A refused file leaves loadMission by way of ProgramExit. Catching it here lets the
        // remaining cases run, and a normal return counts as a failure.
        try {
            loadMission(*rig.game, 3);
            ADD_FAILURE() << "loadMission returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 1);
        }
        // Must come before the calls to back(), which is undefined on an empty container.
        ASSERT_FALSE(rig.printed.empty());
        EXPECT_NE(rig.printed.back().find("mapl3"), std::string::npos) << rig.printed.back();
        EXPECT_NE(rig.printed.back().find(c.fault), std::string::npos) << rig.printed.back();
    }
}

TEST(MissionMap, LoadBuildsTheBackgroundCountsTargetsAndPlacesThePlayer) {
    test::GameplayRig rig;
    Game& g = *rig.game;
    Vga& vga = rig.machine->vga;
    MissionFixture f;
    f.block[1] = test::kGroundBlock;    // top left of the map
    f.block[320] = test::kTargetBlock;  // bottom right
    f.block[155] = test::kTurretBlock;  // row 15, column 4
    // Of these five only 5 and 127 lie in the counted range, hence the 2 targets expected below.
    f.target(10, 5).target(20, -3).target(30, 0).target(40, 127).target(50, -128);
    f.palette[3] = 255;  // colour 1's red, shifted down to 6 bits
    rig.provideMission(10, f);

    // Whatever was in the store before must be gone, black included around the map.
    vga.pokePlane(2, 16000, 0xFF);
    vga.pokePlane(1, 63999, 0xFF);
    // Everything set from here to the load differs from the value expected afterwards, so a field
    // that loadMission failed to set would show.
    g.world.player = ObjectRecord{};
    g.world.gunLevel = 3;
    g.world.playerVisible = 0;
    g.counters.invisibleTimer = 77;
    g.display.drawPage = 8000;

    loadMission(g, 10);
    EXPECT_EQ(g.counters.targetsLeft, 2);  // only 1..127 count
    // 255 shifted right by two bits is 63, the largest 6-bit value.
    EXPECT_EQ(g.palette.targetPalette[3], 63);
    EXPECT_EQ(vga.planeByte(2, 16000), 0);
    EXPECT_EQ(vga.planeByte(1, 63999), 0);

    EXPECT_EQ(vga.pixel(kBackgroundStore, 0, 0), 10);  // the ground block's edge
    EXPECT_EQ(vga.pixel(kBackgroundStore, 5, 5), test::kGroundColour);
    EXPECT_EQ(vga.pixel(kBackgroundStore, 40, 5), 0);  // cell 2: no block
    // Cells count from 1 in rows of ten blocks of 32 pixels: 155 - 1 = 154 gives row 15, column 4.
    // Likewise cell 320 gives row 31, column 9, whose last pixel is (319, 1023).
    EXPECT_EQ(vga.pixel(kBackgroundStore, 4 * 32 + 5, 15 * 32 + 5), test::kTurretColour);
    EXPECT_EQ(vga.pixel(kBackgroundStore, 9 * 32 + 5, 31 * 32 + 5), test::kTargetColour);
    EXPECT_EQ(vga.pixel(kBackgroundStore, 9 * 32 + 31, 1023), 0x0C);  // its last pixel

    const ObjectRecord& p = g.world.player;
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 75);
    EXPECT_EQ(p.vx, 0);
    EXPECT_EQ(p.vy, -3);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 16);
    EXPECT_EQ(g.frameCount(), 20);
    EXPECT_EQ(g.world.shotSprite, 9);
    EXPECT_EQ(g.display.drawPage, 0);
    EXPECT_EQ(g.counters.invisibleTimer, 0);
    EXPECT_EQ(g.world.playerVisible, 1);
    EXPECT_EQ(g.world.gunLevel, 1);
    EXPECT_EQ(g.world.scrollOffset, 56000);  // the banner's business
}

TEST(MissionMap, LoadLeavesWhatCarriesOverBetweenMissionsAlone) {
    test::GameplayRig rig;
    Game& g = *rig.game;
    World& w = g.world;
    rig.provideMission(2, MissionFixture{});

    // Distinctive values, so that any reset shows. The pools are checked by their active flags,
    // and one player shot by its contents too. The cooldowns are set at cells 1 and 320 to cover
    // both ends of the map.
    w.scrollOffset = 31000;
    w.playerShots.active[2] = 1;
    w.playerShots.slot[2].x = 123;
    w.playerShots.slot[2].vy = -9;
    w.enemies.active[3] = 1;
    w.enemyShots.active[40] = 1;
    w.explosions.active[7] = 1;
    w.pickups.active[5] = 1;
    w.reloadTimer = 6;
    w.lastControl = 0x09;
    w.cellCooldown[1] = 4;
    w.cellCooldown[320] = 9;
    w.spawnTick = 200;
    g.counters.superGunTimer = 5000;

    loadMission(g, 2);
    EXPECT_EQ(w.scrollOffset, 31000);
    EXPECT_EQ(w.playerShots.active[2], 1);
    EXPECT_EQ(w.playerShots.slot[2].x, 123);
    EXPECT_EQ(w.playerShots.slot[2].vy, -9);
    EXPECT_EQ(w.enemies.active[3], 1);
    EXPECT_EQ(w.enemyShots.active[40], 1);
    EXPECT_EQ(w.explosions.active[7], 1);
    EXPECT_EQ(w.pickups.active[5], 1);
    EXPECT_EQ(w.reloadTimer, 6);
    EXPECT_EQ(w.lastControl, 0x09);
    EXPECT_EQ(w.cellCooldown[1], 4);
    EXPECT_EQ(w.cellCooldown[320], 9);
    EXPECT_EQ(w.spawnTick, 200);
    // Unlike the invisibility timer and the gun level, which a load resets, this timer runs on
    // into the next mission.
    EXPECT_EQ(g.counters.superGunTimer, 5000);
}

}  // namespace
}  // namespace zk
