// The autopilot: its saved states hold everything play depends on, its search wins a
// mission, and what it records wins the same mission in the headless runner.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/mission_recording.h"
#include "tools/autopilot/mission_runner.h"
#include "tools/autopilot/planner.h"
#include "whole_game_support.h"

namespace zk::test {
namespace {

using autopilot::FrameKind;
using autopilot::MissionRunner;
using autopilot::PlayState;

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

    // Cut short by its last frame, the same recording no longer wins.
    std::vector<uint8_t> cut(first.controls.begin(), first.controls.end() - 1);
    writeFile(dir / "cut.rec", cut);
    const auto unfinished =
        runCommand(std::string(ZANDORK_HEADLESS) + " --fps 0 --data " + shellQuote(data.string()) +
                   " --mission 1 --replay " + shellQuote((dir / "cut.rec").string()));
    EXPECT_EQ(unfinished.exitCode, 4) << unfinished.output;
    EXPECT_NE(unfinished.output.find("\"replay\":\"unfinished\""), std::string::npos);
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
