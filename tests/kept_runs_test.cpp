// Kept runs on the game's real data: a won mission with a new best keeps its run, which
// verifies; a slower or equal win leaves the kept run alone; games keeping runs at the
// same moment leave the best of each mission; what is not a run of ours under the name
// is never replaced; every shipped recording makes a run whose link reads back and
// verifies; and a run changed by a byte does not verify.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_nodes.h"
#include "game/flow/startup.h"
#include "kit/run/pacing.h"
#include "kit/run/runner.h"
#include "kit/runs/run_store.h"
#include "kit/runs/run_verify.h"
#include "kit/taps/kept_run_tap.h"
#include "kit/taps/run_replay_tap.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

fs::path recording(int mission) {
    return fs::path(ZANDORK_SOURCE_DIR) / "assets/recordings" /
           ("mission" + std::to_string(mission) + ".rec");
}

// A copy of the built data, with "best" as given (none: no records yet).
fs::path dataCopy(const std::optional<std::array<uint16_t, 11>>& best = std::nullopt) {
    const fs::path dir = test::freshDirectory() / "data";
    fs::copy(test::builtDataDirectory(), dir, fs::copy_options::recursive);
    // Neither removal minds if there is nothing to remove, so a copy starts without records or
    // kept runs whatever the built directory holds, and a first win on it is a new best.
    fs::remove(dir / "best");
    fs::remove_all(dir / kRunsFolder);
    if (best) {
        const auto bytes = encodeBestTimes(*best);
        test::writeFile(dir / "best", {bytes.begin(), bytes.end()});
    }
    return dir;
}

// The run a shipped recording flies on dir's data.
zk::Run shippedRun(int mission, const fs::path& dir) {
    std::string error;
    const auto run =
        runFromRecording(recording(mission).string(), static_cast<uint8_t>(mission), dir, &error);
    // ASSERT needs a function that returns void, so a failed load is noted here and an empty run
    // goes back. The caller carries on with it, so this failure is the one to read first.
    EXPECT_TRUE(run) << error;
    return run ? *run : zk::Run{};
}

// A game of the run's mission flown by its bytes, keeping runs as the window does; what
// it said.
std::string playKeeping(const zk::Run& run, const fs::path& dir) {
    MachineConfig config;
    config.directory = dir;
    paceMachine(config, 35);
    Runner runner(config);
    std::string said;
    runner.setSay([&said](const std::string& line) { said += line + "\n"; });
    KeptRunTap keep;
    RunReplayTap fly(run, RunStartFrom::Run);
    runner.add(keep);  // before the replay, which ends the run with the mission
    runner.add(fly);
    std::string error;
    EXPECT_TRUE(runner.open(&error)) << error;
    runner.machine().dos.output = [](const std::string&) {};
    runner.run({});
    runner.finish();
    // A flight that was lost or broke off would leave the older run in place, and a case that
    // expects just that would pass for the wrong reason.
    EXPECT_EQ(fly.outcome().end, RunOutcome::End::Won);
    return said;
}

std::optional<zk::Run> keptRun(const fs::path& dir, int mission) {
    return loadRun(keptRunPath(dir, static_cast<uint8_t>(mission)).string());
}

TEST(KeptRuns, AWonMissionWithANewBestKeepsItsRunAndItVerifies) {
    const fs::path dir = dataCopy();
    const zk::Run run = shippedRun(2, dir);
    EXPECT_EQ(playKeeping(run, dir), "");
    const auto kept = keptRun(dir, 2);
    ASSERT_TRUE(kept);
    // The run gathered during the flight must equal the one built from the recording, so keeping
    // neither loses nor adds a frame at either end of the mission.
    EXPECT_EQ(*kept, run);
    const RunVerdict verdict = verifyRun(*kept, dir);
    EXPECT_TRUE(verdict.verified()) << verdict.message;
    EXPECT_EQ(verdict.message, "mission 2 in " + std::to_string(run.timePoints) +
                                   " time points, verified on this data");
}

TEST(KeptRuns, OnlyAFasterRunReplacesTheKeptOne) {
    struct Case {
        const char* what;
        int keptDelta;  // the kept run's time against this flight's
        int bestDelta;  // the best time "best" holds against this flight's
        bool replaced;
    };
    // Lower times are better, and a win has to beat both the time in "best" and the kept run. Take
    // a flight of 1000 points. In the third row the kept run has 1001 and "best" 1005, so the
    // flight beats both and replaces it. In the last row the kept run again has 1001 but "best"
    // has 1000; a tie is no new best, so the slower kept run stays.
    for (const Case& c : std::vector<Case>{
             {"a slower win keeps the older run", -1, +5, false},
             {"an equal win keeps the older run", 0, +5, false},
             {"a faster win replaces it", +1, +5, true},
             {"a win that is no new best keeps none", +1, 0, false},
         }) {
        SCOPED_TRACE(c.what);
        // The flight's time must be known before "best" can be written around it, so the run is
        // made on this copy and flown on a second one.
        const fs::path base = dataCopy();
        const zk::Run run = shippedRun(1, base);
        std::array<uint16_t, 11> best;
        best.fill(0xFFFF);
        best[1] = static_cast<uint16_t>(run.timePoints + c.bestDelta);
        const fs::path dir = dataCopy(best);
        zk::Run older = run;
        older.timePoints = static_cast<uint16_t>(run.timePoints + c.keptDelta);
        older.controls.push_back(0);  // told apart from this flight's
        // No run is kept yet, so this one must be taken whatever its time; without it the case
        // could not show what replaces what.
        ASSERT_EQ(keepRun(dir, older).outcome, RunKeeping::Outcome::Kept);
        playKeeping(run, dir);
        const auto kept = keptRun(dir, 1);
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, c.replaced ? run : older);
    }
}

TEST(KeptRuns, GamesKeepingAtOnceLeaveTheFastestOfEachMission) {
    const fs::path dir = test::freshDirectory();
    constexpr int kGames = 8;
    std::vector<std::thread> games;
    // 5 and 8 share no factor, so the eight games get the times 100 to 107 without a repeat. For
    // mission 1 the 100 falls to game 3, as (15 + 1) % 8 is 0; for mission 2 it falls to game 6,
    // as (30 + 2) % 8 is 0.
    for (int g = 0; g < kGames; ++g) {
        // The threads are joined before dir goes out of scope, so a reference will do for it; g
        // changes as the loop goes on and must be copied.
        games.emplace_back([&dir, g] {
            for (int mission = 1; mission <= 2; ++mission) {
                zk::Run run;
                run.mission = static_cast<uint8_t>(mission);
                // Each game's own time, the fastest kept neither first nor last.
                run.timePoints = static_cast<uint16_t>(100 + (g * 5 + mission) % kGames);
                // Length and content both name the game: game 3 writes 53 bytes of value 3. A file
                // mixed from two games would break the match checked below.
                run.controls.assign(50 + g, static_cast<uint8_t>(g));
                // Losing to a faster run is an ordinary result and must not be reported as
                // NotKept, which goes with a fault.
                EXPECT_NE(keepRun(dir, run).outcome, RunKeeping::Outcome::NotKept);
            }
        });
    }
    for (auto& game : games) game.join();
    for (int mission = 1; mission <= 2; ++mission) {
        const auto kept = keptRun(dir, mission);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->timePoints, 100);
        // Whole: the run of the one game that flew it.
        EXPECT_EQ(kept->controls.size(), 50u + kept->controls[0]);
    }
    // Once the games are through, the folder must hold nothing but runs: a helper file left behind
    // under another extension fails here.
    for (const auto& entry : fs::directory_iterator(dir / kRunsFolder))
        EXPECT_EQ(entry.path().extension(), ".run") << entry.path();
}

TEST(KeptRuns, WhatIsNotARunOfOursIsLeftAlone) {
    zk::Run run;
    run.mission = 4;
    run.timePoints = 1;
    run.controls = {1, 2, 3};
    struct Case {
        const char* what;
        std::function<bool(const fs::path& dir)> make;  // false: cannot be made here
        const char* fault;
    };
    const auto runs = [](const fs::path& dir) { return dir / kRunsFolder; };
    const auto target = [](const fs::path& dir) { return keptRunPath(dir, 4); };
    for (const Case& c : std::vector<Case>{
             {"the folder is a link",
              [&](const fs::path& dir) {
                  // The link leads to a real folder, so a write that followed it would succeed;
                  // the last check in the loop looks for the run there.
                  fs::create_directory(dir / "elsewhere");
                  fs::create_directory_symlink(dir / "elsewhere", runs(dir));
                  return true;
              },
              "runs: is a link"},
             {"the folder is a file",
              [&](const fs::path& dir) {
                  test::writeFile(runs(dir), {1});
                  return true;
              },
              "runs: is not a folder"},
             {"the run is a link",
              [&](const fs::path& dir) {
                  fs::create_directory(runs(dir));
                  test::writeFile(dir / "note", {});
                  fs::create_symlink(dir / "note", target(dir));
                  return true;
              },
              "mission4.run: is a link"},
             {"the run is a FIFO",
              [&](const fs::path& dir) {
                  fs::create_directory(runs(dir));
                  // A plain open of a FIFO waits for its other end, so the kind of file has to be
                  // found out first or this case could hang.
                  return test::makeNode(target(dir), test::Node::Fifo);
              },
              "mission4.run: is not a regular file"},
             {"the run is a note",
              [&](const fs::path& dir) {
                  fs::create_directory(runs(dir));
                  test::writeFile(target(dir), {'m', 'y', ' ', 'n', 'o', 't', 'e'});
                  return true;
              },
              "holds no run this game reads (is not a run"},
             {"the run is a newer game's",
              [&](const fs::path& dir) {
                  fs::create_directory(runs(dir));
                  auto bytes = encodeRun(run);
                  // Only the fifth byte changes, and the reader must then speak of a newer game
                  // instead of calling the file no run at all.
                  bytes[4] = 9;
                  test::writeFile(target(dir), bytes);
                  return true;
              },
              "made by a newer game"},
             {"the run is another mission's",
              [&](const fs::path& dir) {
                  fs::create_directory(runs(dir));
                  zk::Run other = run;
                  other.mission = 5;
                  test::writeFile(target(dir), encodeRun(other));
                  return true;
              },
              "holds a run of mission 5"},
         }) {
        SCOPED_TRACE(c.what);
        const fs::path dir = test::freshDirectory() / c.what;
        fs::create_directories(dir);
        if (!c.make(dir)) continue;
        std::vector<uint8_t> before;
        // symlink_status does not follow links, so only a regular file under the run's own name is
        // read for the comparison below. For a link, a FIFO or a missing file the bytes stay empty
        // and the comparison is left out; reading the FIFO would wait for a writer.
        if (fs::is_regular_file(fs::symlink_status(target(dir))))
            before = test::readFile(target(dir));
        const RunKeeping kept = keepRun(dir, run);
        EXPECT_EQ(kept.outcome, RunKeeping::Outcome::NotKept);
        EXPECT_NE(kept.fault.find(c.fault), std::string::npos) << kept.fault;
        EXPECT_NE(kept.fault.find("; this flight's run is not kept"), std::string::npos);
        if (!before.empty()) {
            EXPECT_EQ(test::readFile(target(dir)), before);
        }
        EXPECT_FALSE(fs::exists(dir / "elsewhere" / "mission4.run"));
    }
}

TEST(KeptRuns, EveryShippedRecordingIsARunWhoseLinkReadsBackAndVerifies) {
    const fs::path dir = dataCopy();
    for (int mission = 1; mission <= 10; ++mission) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        const zk::Run run = shippedRun(mission, dir);
        const std::string link = runLink(run);
        // Small enough for an address, with room to spare.
        EXPECT_LT(link.size(), 2048u);
        std::string error;
        const auto back = parseRunLink(link, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, run);
        // The run read back is verified, not the one it came from, so the link alone must carry
        // all that a replay needs.
        const RunVerdict verdict = verifyRun(*back, dir);
        EXPECT_TRUE(verdict.verified()) << verdict.message;
    }
}

TEST(KeptRuns, AChangedRunDoesNotVerify) {
    const fs::path dir = dataCopy();
    const zk::Run run = shippedRun(3, dir);
    struct Case {
        const char* what;
        std::function<void(zk::Run&)> change;
        // 3 means the data is not what the run was flown on; 4 means the data matches but the
        // flight does not come out as the run claims.
        int exitCode;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {"the first frame's byte",
              [](zk::Run& r) {
                  // Left becomes right and anything else becomes left, so the byte differs
                  // whatever the recording opens with. How the changed flight then ends is not
                  // foreseen, so the message is only asked to name the mission.
                  r.controls[0] = r.controls[0] == kControlLeft ? kControlRight : kControlLeft;
              },
              4, "mission 3"},
             {"a quicker time", [](zk::Run& r) { --r.timePoints; }, 4, "the run claims"},
             {"a frame left out", [](zk::Run& r) { r.controls.pop_back(); }, 4, "targets left"},
             {"a frame more", [](zk::Run& r) { r.controls.push_back(0); }, 4,
              "not at the run's last"},
             {"another map", [](zk::Run& r) { ++r.data.map; }, 3,
              "mapl3 is not the file the run was flown on"},
             {"other ships", [](zk::Run& r) { ++r.data.ships; }, 3, "ships.spr is not the file"},
         }) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the shipped run, so an exit code answers to one change
        // alone.
        zk::Run changed = run;
        c.change(changed);
        const RunVerdict verdict = verifyRun(changed, dir);
        EXPECT_EQ(verdict.exitCode, c.exitCode) << verdict.message;
        EXPECT_NE(verdict.message.find(c.says), std::string::npos) << verdict.message;
    }
}

}  // namespace
}  // namespace zk
