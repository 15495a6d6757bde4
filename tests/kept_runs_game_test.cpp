// Runs kept in a whole game played from the title by keys, as the window plays it: the
// fire key often comes at a moment inside the frame before its own, and the results
// screen is flown with fire and right held before Enter, so a later mission starts from
// what the earlier left (the seed, the credits, the last steering, shots in flight, the
// spawner's count and cool-downs). Every run such a game keeps verifies on a game of its
// mission alone; the first mission is won and kept (a later one, flown by a recording
// made for a game of that mission alone, is kept only where it still wins).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/input_sound/keyboard.h"
#include "game/state/game.h"
#include "kit/run/pacing.h"
#include "kit/run/runner.h"
#include "kit/runs/run_store.h"
#include "kit/runs/run_verify.h"
#include "kit/taps/kept_run_tap.h"
#include "kit/taps/mission_recording.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

constexpr int kLastMission = 3;
// Polls on the results screen with fire and right held, before Enter.
constexpr int kResultsPolls = 300;

// Flies each mission by its shipped recording, a frame's fire key often coming at a
// moment inside the frame before; on the results screen holds fire and right (shots fly on
// into the next mission, and the steering is remembered) before Enter.
class Pilot final : public Tap {
  public:
    Pilot() {
        for (int m = 1; m <= kLastMission; ++m) {
            const fs::path path = fs::path(ZANDORK_SOURCE_DIR) / "assets/recordings" /
                                  ("mission" + std::to_string(m) + ".rec");
            recordings_.push_back(*loadMissionRecording(path.string()));
        }
    }
    void prepare(Machine& machine) override {
        // Missions 1 to 3 and credits to spare, so a mission flown off its recording's
        // course still comes to an end.
        machine.dos.provideFile("cfg", {1, kLastMission, 5});
    }
    void onPoll(Runner& runner) override {
        Game* game = runner.game();
        if (!game) return;
        ++polls_;
        if (game->screen == "title") {
            game->keyboard.controlByte = kControlFire;
        } else if (game->screen == "game over") {
            throw RunStop{5, "mission " + std::to_string(game->counters.mission) + " lost"};
        } else if (game->screen == "mission complete") {
            game->keyboard.controlByte = ++resultsPolls_ < 300 ? kControlFire : kControlPause;
        } else if (game->screen == "play" && polls_ % 3 == 0) {
            // The next frame's fire key comes early, at a moment inside this frame:
            // before it read its byte, while the ship was drawn, or after the gun was
            // tried.
            game->keyboard.controlByte = static_cast<uint8_t>(
                (byte(runner, frame_) & ~kControlFire) | (byte(runner, frame_ + 1) & kControlFire));
        }
    }
    void onMissionStart(Runner& runner) override {
        frame_ = 0;
        resultsPolls_ = 0;
        runner.game()->keyboard.controlByte = byte(runner, frame_);
    }
    void onPlayFrame(Runner& runner, uint8_t) override {
        ++frame_;
        // A mission flown off its recording's course (a later mission starts from what
        // the earlier left, which the recording was not made for) is given up.
        if (frame_ > 20000)
            throw RunStop{5, "mission flown for 20000 frames " + runner.game()->screen + " m" +
                                 std::to_string(runner.game()->counters.mission) + " t" +
                                 std::to_string(runner.game()->counters.targetsLeft) + " s" +
                                 std::to_string(runner.game()->counters.ships)};
        runner.game()->keyboard.controlByte = byte(runner, frame_);
    }

  private:
    uint8_t byte(Runner& runner, size_t frame) const {
        const auto& rec = recordings_[runner.game()->counters.mission - 1];
        return frame < rec.size() ? rec[frame] : rec.back();
    }
    std::vector<std::vector<uint8_t>> recordings_;
    size_t frame_ = 0;
    int polls_ = 0;
    int resultsPolls_ = 0;
};

TEST(KeptRunsInAGame, EveryRunAGameKeepsVerifiesOnItsMissionAlone) {
    const fs::path dir = test::freshDirectory() / "data";
    fs::copy(test::builtDataDirectory(), dir, fs::copy_options::recursive);
    fs::remove(dir / "best");
    fs::remove_all(dir / kRunsFolder);

    MachineConfig config;
    config.directory = dir;
    paceMachine(config, 35);
    Runner runner(config);
    std::string said;
    runner.setSay([&said](const std::string& line) { said += line + "\n"; });
    KeptRunTap keep;
    Pilot pilot;
    runner.add(keep);
    runner.add(pilot);
    std::string error;
    ASSERT_TRUE(runner.open(&error)) << error;
    runner.machine().dos.output = [](const std::string&) {};
    runner.run({});
    runner.finish();

    ASSERT_TRUE(fs::exists(keptRunPath(dir, 1))) << said;
    for (int mission = 1; mission <= kLastMission; ++mission) {
        const auto run = loadRun(keptRunPath(dir, static_cast<uint8_t>(mission)).string());
        if (!run) continue;
        SCOPED_TRACE("mission " + std::to_string(mission));
        const RunVerdict verdict = verifyRun(*run, dir);
        EXPECT_TRUE(verdict.verified()) << verdict.message;
    }
}

}  // namespace
}  // namespace zk
