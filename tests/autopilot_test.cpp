// The autopilot: its saved states hold everything play depends on, its search wins a
// mission, and what it records wins the same mission in the headless runner.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "game/input_sound/keyboard.h"
#include "hosts/headless/headless_options.h"
#include "kit/input/key_script.h"
#include "kit/taps/mission_recording.h"
#include "mission_fixture.h"
#include "tools/autopilot/mission_runner.h"
#include "tools/autopilot/planner.h"
#include "tools/autopilot/recording.h"
#include "tools/autopilot/steering.h"
#include "whole_game_support.h"

namespace zk::test {
namespace {

using autopilot::FrameKind;
using autopilot::MissionRunner;
using autopilot::PlayState;
using autopilot::RunEnd;

// Turret directions, as the map stores them.
constexpr uint8_t kDownLeft = 0x04, kDownRight = 0x08, kUp = 0x10, kDown = 0x20, kLeft = 0x40,
                  kRight = 0x80, kAllWays = 0xFF;

struct Post {
    int col = 0, row = 0;
    int8_t hitPoints = 0;
    uint8_t dirs = 0;  // 0: a target without a gun
    uint8_t rate = 0;  // acts in one spawner run of rate + 1
    uint8_t shot = 3;  // the template of its shots
};

// A map of black cells with these targets and guns; the guns fire at speed 3.
MissionFixture postsMap(const std::vector<Post>& posts) {
    MissionFixture f;
    for (const Post& p : posts) {
        const int c = 10 * p.row + p.col + 1;
        f.target(c, p.hitPoints);
        f.shotDirs[c] = p.dirs;
        f.rate[c] = p.rate;
        f.shotSpeed[c] = p.dirs ? 3 : 0;
        f.shotTemplate[c] = p.dirs ? p.shot : 0;
    }
    return f;
}

// The built data with `map` as mission 1, in a directory `name` under `parent`.
std::filesystem::path dataWithMission(const std::filesystem::path& parent,
                                      const MissionFixture& map, const std::string& name) {
    const auto dir = parent / name;
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(builtDataDirectory()))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    writeFile(dir / "mapl1", map.serialise());
    return dir;
}

// A course that turns every 23 frames through all eight directions, Fire held, so that
// shots, wrecks, enemies and the random generator all have a part in the run.
uint8_t weave(int frame) {
    constexpr uint8_t kTurns[] = {0x11, 0x15, 0x14, 0x16, 0x12, 0x1A, 0x18, 0x19};
    return kTurns[(frame / 23) % 8];
}

// What two runs must agree on when they played the same frames from the same state.
void expectSamePlay(const Game& a, const Game& b, int frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(a.random.seed, b.random.seed);
    EXPECT_EQ(a.counters.targetsLeft, b.counters.targetsLeft);
    EXPECT_EQ(a.counters.ships, b.counters.ships);
    EXPECT_EQ(a.counters.timePoints, b.counters.timePoints);
    EXPECT_EQ(a.world.scrollOffset, b.world.scrollOffset);
    EXPECT_EQ(a.world.player.x, b.world.player.x);
    EXPECT_EQ(a.world.spawnTick, b.world.spawnTick);
    EXPECT_EQ(a.world.enemies.active, b.world.enemies.active);
    EXPECT_EQ(a.world.enemyShots.active, b.world.enemyShots.active);
    EXPECT_EQ(a.world.pickups.active, b.world.pickups.active);
    EXPECT_EQ(a.map.cellHitPoints, b.map.cellHitPoints);
    EXPECT_EQ(a.world.cellCooldown, b.world.cellCooldown);
}

// A future tried from a saved state and then thrown away leaves no trace: playing on
// from the restored state gives what an untouched run gives, on a second machine too.
// A piece of state the save leaves out shows here as a run that drifts apart.
TEST(Autopilot, RestoredStatePlaysOnExactlyLikeTheRunItWasSavedFrom) {
    const auto data = builtDataDirectory();
    constexpr uint8_t kMission = 10;  // the busiest map: turrets, missiles, flyers
    const PlayState start = autopilot::captureMissionStart(data, kMission);
    MissionRunner straight(data, kMission, FrameKind::Play);
    MissionRunner detour(data, kMission, FrameKind::Play);
    straight.load(start);
    detour.load(start);
    for (int f = 0; f < 400; ++f) {
        straight.step(weave(f));
        detour.step(weave(f));
    }
    const PlayState saved = detour.save();
    for (int f = 0; f < 300; ++f) detour.step(0x12);  // a future not taken
    detour.load(saved);
    for (int f = 400; f < 900; ++f) {
        straight.step(weave(f));
        detour.step(weave(f));
        if (f % 100 == 99) expectSamePlay(straight.game(), detour.game(), f);
    }
    EXPECT_GT(straight.game().counters.targetsLeft, 0);  // still a mission in progress
}

// The search's own account of its run must be the headless runner's: frame k reads
// byte k from the same starting state. The same search twice gives the same bytes,
// whatever the threads did.
TEST(Autopilot, WinningRecordingWinsTheMissionInTheHeadlessRunner) {
    const auto data = builtDataDirectory();
    // A short look ahead is enough for mission 1 and keeps the sanitizer build quick.
    autopilot::SearchOptions options;
    options.horizon = 20;
    options.threads = 3;
    const auto first = autopilot::searchMission(data, 1, FrameKind::Play, options);
    ASSERT_TRUE(first.won);
    EXPECT_EQ(first.frames, static_cast<int>(first.controls.size()));
    options.threads = 2;
    const auto second = autopilot::searchMission(data, 1, FrameKind::Play, options);
    EXPECT_EQ(first.controls, second.controls);

    const auto dir = freshDirectory();
    writeFile(dir / "mission1.rec", first.controls);
    const auto run =
        runCommand(std::string(ZANDORK_HEADLESS) + " --fps 0 --data " + shellQuote(data.string()) +
                   " --mission 1 --replay " + shellQuote((dir / "mission1.rec").string()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(
                  "{\"replay\":\"won\",\"mission\":1,\"frames\":" + std::to_string(first.frames) +
                  ",\"timePoints\":" + std::to_string(first.timePoints)),
              std::string::npos)
        << run.output;

    // Cut short by its last frame, the same recording no longer wins, and the runner
    // says what stood when its last byte had been played: not what the frame after it,
    // played with a byte the recording does not hold, left standing.
    std::vector<uint8_t> cut(first.controls.begin(), first.controls.end() - 1);
    writeFile(dir / "cut.rec", cut);
    MissionRunner runner(data, 1, FrameKind::Play);
    runner.load(autopilot::captureMissionStart(data, 1));
    for (uint8_t c : cut) runner.step(c);
    const int standing = runner.game().counters.targetsLeft;
    ASSERT_GT(standing, 0);
    const auto unfinished =
        runCommand(std::string(ZANDORK_HEADLESS) + " --fps 0 --data " + shellQuote(data.string()) +
                   " --mission 1 --replay " + shellQuote((dir / "cut.rec").string()));
    EXPECT_EQ(unfinished.exitCode, 4) << unfinished.output;
    EXPECT_NE(unfinished.output.find("{\"replay\":\"unfinished\",\"mission\":1,\"frames\":" +
                                     std::to_string(cut.size())),
              std::string::npos)
        << unfinished.output;
    EXPECT_NE(unfinished.output.find("\"targetsLeft\":" + std::to_string(standing) + "}"),
              std::string::npos)
        << unfinished.output;
    EXPECT_NE(
        unfinished.output.find("cut.rec: the recording ended with " + std::to_string(standing) +
                               (standing == 1 ? " target left" : " targets left")),
        std::string::npos)
        << unfinished.output;
}

// A boss in the air counts as a target: what a frame took off the parts of sturdy flyers
// is damage, read slot by slot; a part that flew off whole, or an ordinary flyer hit, is
// none.
TEST(AutopilotAttacks, HitsOnABossInTheAirCountAsDamage) {
    constexpr int kPartCell = 45, kFlyerCell = 46;
    struct Case {
        const char* what;
        int cell;  // the releasing cell: its script gives 8 or 2 hit points
        uint8_t hpBefore;
        uint8_t hpAfter;
        bool activeAfter;
        int damage;
    };
    const Case cases[] = {
        {"a part hit twice", kPartCell, 8, 6, true, 2},
        {"a part shot down by its last hit", kPartCell, 1, 0, false, 1},
        {"a part hit once more after its last", kPartCell, 1, 255, false, 1},
        {"a part that flew off whole", kPartCell, 5, 5, false, 0},
        {"an ordinary flyer hit", kFlyerCell, 2, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameplayRig rig;
        Game& g = *rig.game;
        g.map.flightScripts[kPartCell][1] = 8;
        g.map.flightScripts[kFlyerCell][1] = 2;
        g.world.enemies.active[3] = true;
        g.world.enemies.slot[3].script = static_cast<int16_t>(c.cell);
        g.world.enemies.slot[3].hitPoints = c.hpBefore;
        const autopilot::Glance before = autopilot::glance(g);
        g.world.enemies.active[3] = c.activeAfter;
        g.world.enemies.slot[3].hitPoints = c.hpAfter;
        const autopilot::Glance after = autopilot::glance(g);
        EXPECT_EQ(autopilot::between(before, after, g).bossFlyerDamage, c.damage);
    }
}

// Maps that once held the search in a loop: every future that attacked lost a ship, so
// it kept the one that put its damage off to the end of the look-ahead, played four
// frames of it and looked again, for the whole 30,000 frames (or well into them). With
// the default settings each is won now, within the frames given.
TEST(AutopilotAttacks, SturdyGunsAreWonWithinTheirFrames) {
    struct Case {
        const char* name;
        std::vector<Post> posts;
        int mostFrames;
    };
    const Case cases[] = {
        // Ten hit points behind shots in all eight directions, every spawner run.
        {"all-ways-gun", {{4, 26, 10, kAllWays, 0}}, 400},
        // A target up a one-column lane between two guns that fire down it and across.
        {"narrow-lane",
         {{3, 25, 12, kDown | kDownRight | kRight, 1},
          {5, 25, 12, kDown | kDownLeft | kLeft, 1},
          {4, 22, 10}},
         1000},
        // The target stands behind a gun, in its column.
        {"target-behind-gun", {{4, 26, 14, kAllWays, 2}, {4, 22, 10}}, 800},
        // Four guns of 10 to 16 hit points firing every one to three runs, up the map.
        {"sturdy-guns",
         {{2, 27, 10, kAllWays, 0},
          {7, 25, 16, kDown | kLeft | kRight | kDownLeft | kDownRight, 1},
          {4, 21, 12, kAllWays, 2, 2},
          {6, 18, 14, kDown | kUp | kLeft | kRight, 0}},
         2000},
    };
    const auto dir = freshDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = dataWithMission(dir, postsMap(c.posts), c.name);
        // The limit changes nothing for a search that wins well before it, and makes one
        // that loops again fail in seconds rather than minutes.
        autopilot::SearchOptions options;
        options.maxFrames = c.mostFrames;
        const auto r = autopilot::searchMission(data, 1, FrameKind::Play, options);
        EXPECT_EQ(r.end, RunEnd::Won) << autopilot::runEndName(r.end);
        EXPECT_TRUE(r.won);
        EXPECT_LE(r.frames, c.mostFrames);
        EXPECT_EQ(r.targetsLeft, 0);
        EXPECT_EQ(r.targetsWrecked, static_cast<int>(c.posts.size()));
    }
}

// A flight that does not win says how it ended, in its result and in the note beside
// its recording, and never calls itself a winning recording.
TEST(AutopilotAttacks, AFlightThatDoesNotWinSaysWhy) {
    const auto dir = freshDirectory();
    const auto sturdy = dataWithMission(dir, postsMap({{4, 26, 10, kAllWays, 0}}), "sturdy");
    // Row 0 is some 950 lines from the start: no future of 60-odd frames gets there.
    const auto far = dataWithMission(dir, postsMap({{4, 0, 5}}), "far");

    struct Case {
        const char* name;
        std::filesystem::path data;
        int maxFrames;
        int giveUpFrames;
        int shipsLeft;  // 0: as the mission starts
        RunEnd end;
        int frames;
        int targetsLeft;
        const char* title;
        const char* why;
    };
    const Case cases[] = {
        {"frame limit", sturdy, 60, 2100, 0, RunEnd::OutOfFrames, 60, 1,
         "# Unfinished flight of mission 1,",
         "# Given up at the frame limit, at frame 60 with 1 of 1 targets standing."},
        // No tried future damages anything while the ship is that far off: given up.
        {"no progress", far, 30000, 40, 0, RunEnd::Stalled, 40, 1,
         "# Unfinished flight of mission 1,",
         "# Given up at frame 40 with 1 of 1 targets standing: no tried future had damaged a "
         "target for 40 frames."},
        // The last ship, with a shot already on it.
        {"ships gone", sturdy, 30000, 2100, 1, RunEnd::Lost, 1, 1, "# Lost flight of mission 1,",
         "# The ships ran out at frame 1 with 1 of 1 targets standing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayState start = autopilot::captureMissionStart(c.data, 1);
        if (c.shipsLeft > 0) {
            start.counters.ships = static_cast<int16_t>(c.shipsLeft);
            auto& shots = start.world.enemyShots;
            shots.active[1] = 1;
            shots.slot[1] = start.world.objectTemplates[3];
            // Still, and far enough inside the ship's box that no course clears it.
            shots.slot[1].x = static_cast<int16_t>(start.world.player.x + 6);
            shots.slot[1].y = static_cast<int16_t>(start.world.player.y + 6);
        }
        autopilot::SearchOptions options;
        options.maxFrames = c.maxFrames;
        options.giveUpFrames = c.giveUpFrames;
        options.threads = 2;
        const auto r = autopilot::searchFrom(c.data, 1, start, FrameKind::Play, options);
        EXPECT_EQ(r.end, c.end) << autopilot::runEndName(r.end);
        EXPECT_FALSE(r.won);
        EXPECT_EQ(r.frames, c.frames);
        EXPECT_EQ(static_cast<int>(r.controls.size()), c.frames);
        EXPECT_EQ(r.targetsLeft, c.targetsLeft);

        const std::string note = autopilot::describeRecording(1, c.data, r, options);
        EXPECT_EQ(note.rfind(c.title, 0), 0u) << note;
        EXPECT_NE(note.find(std::string(c.why) + "\n"), std::string::npos) << note;
        EXPECT_EQ(note.find("Winning"), std::string::npos) << note;
        EXPECT_NE(note.find("\nwon no\n"), std::string::npos) << note;
        EXPECT_NE(note.find("\noutcome " + std::string(autopilot::runEndName(c.end)) + "\n"),
                  std::string::npos)
            << note;
    }
}

// A demo is a show: five open targets up the map, which a race would wreck in a few
// hundred frames, fall one by one over its length, the ship never stands still, and
// the demo ends a few seconds after the last fell.
TEST(AutopilotShow, ADemoSpreadsItsTargetsOverItsLength) {
    const auto dir = freshDirectory();
    const auto data = dataWithMission(
        dir, postsMap({{4, 27, 2}, {3, 25, 2}, {5, 23, 2}, {4, 21, 2}, {6, 19, 2}}), "open");
    autopilot::SearchOptions options;
    options.demoFrames = 800;
    options.horizon = 30;
    options.holdLengths = {4, 10};
    const auto r = autopilot::searchMission(data, 1, FrameKind::Demo, options);
    EXPECT_EQ(r.end, RunEnd::DemoMade);
    ASSERT_FALSE(r.controls.empty());
    EXPECT_EQ(r.controls.back(), kControlQuit);

    // Played again as the search played it: the first frame acts on no byte.
    PlayState start = autopilot::captureMissionStart(data, 1);
    start.controlByte = 0;
    MissionRunner runner(data, 1, FrameKind::Demo);
    runner.load(start);
    runner.step(0);
    std::vector<int> falls;
    int stillest = 0;
    int still = 0;
    for (size_t i = 0; i + 1 < r.controls.size(); ++i) {
        const int standing = runner.game().counters.targetsLeft;
        const int x = runner.game().world.player.x;
        const int32_t view = runner.game().world.viewLine;
        runner.step(r.controls[i]);
        const Game& g = runner.game();
        if (g.counters.targetsLeft < standing) falls.push_back(static_cast<int>(i));
        still = g.world.player.x == x && g.world.viewLine == view ? still + 1 : 0;
        stillest = std::max(stillest, still);
    }
    ASSERT_EQ(falls.size(), 5u);
    // The k-th of five falls no sooner than k - 1 quarters of the way to the last fall's
    // frame (the length less four seconds).
    const int lastFallFrame = options.demoFrames - 1 - options.demoEnding - options.demoEnding / 3;
    for (size_t k = 0; k < falls.size(); ++k)
        EXPECT_GE(falls[k], static_cast<int>(k) * lastFallFrame / 4) << "fall " << k + 1;
    const std::string note = autopilot::describeRecording(1, data, r, options);
    EXPECT_EQ(note.rfind("# Demo of mission 1, for the attract mode", 0), 0u) << note;
    EXPECT_NE(note.find("as its \"demo\" file"), std::string::npos) << note;
    EXPECT_EQ(note.find("--replay"), std::string::npos) << note;
    const int played = static_cast<int>(r.controls.size()) - 1;  // the last byte is Quit
    EXPECT_GE(played, falls.back() + options.demoEnding);
    EXPECT_LT(played, falls.back() + options.demoEnding + options.commitFrames);
    EXPECT_LE(stillest, 35);
}

// A replay is for one mission and takes its keys from the recording alone.
TEST(ReplayOptions, NeedAMissionAndNoKeyScript) {
    struct Case {
        std::vector<std::string> args;
        const char* fault;  // nullptr: accepted
    };
    const Case cases[] = {
        {{"--mission", "3", "--replay", "m.rec"}, nullptr},
        {{"--mission", "10"}, nullptr},
        {{"--replay", "m.rec"}, "--replay needs --mission"},
        {{"--mission", "0", "--replay", "m.rec"}, "--mission wants a mission 1 to 10"},
        {{"--mission", "11"}, "--mission wants a mission 1 to 10"},
        {{"--mission", "2", "--replay", "m.rec", "--input", "k.txt"}, "--replay and --input"},
    };
    for (const Case& c : cases) {
        HeadlessOptions options;
        std::string error;
        const bool ok = parseHeadlessCommandLine(c.args, options, &error);
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        if (!c.fault) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(options.startMission, std::stoi(c.args[1]));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}

// A recording holds the arrows and fire only. A Quit in one used to end the program the
// regular way, exit 0, which the replay's caller took for a win; a Pause held the pause
// panel open until the runner gave up on emulated time. Both are refused by name now.
TEST(MissionRecording, HoldsOnlyArrowsAndFire) {
    std::string error;
    const std::vector<uint8_t> fine = {0x00, 0x11, 0x1F, 0x01};
    EXPECT_EQ(parseMissionRecording(fine, "m.rec", &error), fine);
    EXPECT_FALSE(parseMissionRecording({}, "m.rec", &error));
    EXPECT_EQ(error, "m.rec: the recording is empty");
    EXPECT_FALSE(parseMissionRecording(std::vector<uint8_t>{0x11, 0x11, 0x40}, "m.rec", &error));
    EXPECT_EQ(error,
              "m.rec: byte 2 (frame 3 of play) is 40h, which holds Quit; a mission recording "
              "holds only the arrows and fire (00h to 1Fh)");
    EXPECT_FALSE(parseMissionRecording(std::vector<uint8_t>{0x31}, "m.rec", &error));
    EXPECT_NE(error.find("byte 0 (frame 1 of play) is 31h, which holds Pause"), std::string::npos);
    EXPECT_FALSE(parseMissionRecording(std::vector<uint8_t>{0x01, 0x80}, "m.rec", &error));
    EXPECT_NE(error.find("is 80h, which holds Quit"), std::string::npos);

    const auto data = builtDataDirectory();
    const auto dir = freshDirectory();
    std::vector<uint8_t> quits =
        readFile(std::filesystem::path(ZANDORK_SOURCE_DIR) / "assets/recordings/mission1.rec");
    quits.resize(100);
    quits.push_back(0x40);
    writeFile(dir / "quits.rec", quits);
    std::vector<uint8_t> pauses(quits.begin(), quits.end() - 1);
    pauses.push_back(0x20);
    writeFile(dir / "pauses.rec", pauses);
    for (const char* name : {"quits.rec", "pauses.rec"}) {
        SCOPED_TRACE(name);
        const auto run = runCommand(std::string(ZANDORK_HEADLESS) + " --fps 0 --data " +
                                    shellQuote(data.string()) + " --mission 1 --replay " +
                                    shellQuote((dir / name).string()));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(std::string(name) + ": byte 100 (frame 101 of play)"),
                  std::string::npos)
            << run.output;
    }
}

// A damaged mission file stops the search before it starts, naming the file.
TEST(Autopilot, DamagedMissionIsNamed) {
    const auto dir = freshDirectory();
    for (const auto& entry : std::filesystem::directory_iterator(builtDataDirectory()))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    std::vector<uint8_t> map = readFile(dir / "mapl2");
    map.resize(1000);
    writeFile(dir / "mapl2", map);
    try {
        (void)autopilot::captureMissionStart(dir, 2);
        ADD_FAILURE() << "a short mission file was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"mapl2\": shorter than 2936 bytes"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace zk::test
