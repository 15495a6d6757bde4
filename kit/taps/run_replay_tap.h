#pragma once
// A run played again on its mission: a game of that mission alone, started at once from
// the title, the run's start state put in place before the first frame, frame k of play
// reading byte k; the run ends with the mission (or when its bytes run out with the
// mission still going) and the tap tells how.

#include <cstdint>
#include <optional>

#include "kit/run/tap.h"
#include "kit/runs/run_capture.h"
#include "kit/runs/run_file.h"

namespace zk {

// Where the mission starts from: the run's start state, or what the game itself sets
// (a mission recording, made on a game of that mission alone).
enum class RunStartFrom : uint8_t { Run, Game };

struct RunOutcome {
    enum class End : uint8_t { Won, Lost, Unfinished, NotPlayed };
    End end = End::NotPlayed;
    uint32_t frames = 0;  // frames of play
    uint16_t timePoints = 0;
    uint16_t targetsLeft = 0;
};

class RunReplayTap final : public Tap {
  public:
    RunReplayTap(Run run, RunStartFrom from);

    void prepare(Machine& machine) override;
    void onPoll(Runner& runner) override;
    void onFlip(Runner& runner) override;
    void onMissionStart(Runner& runner) override;
    void onPlayFrame(Runner& runner, uint8_t control) override;
    void onMissionEnd(Runner& runner) override;

    const RunOutcome& outcome() const { return outcome_; }
    // The run as played, once won (without its data fingerprints): the frames up to
    // the win, from the start state the mission had.
    const std::optional<Run>& played() const { return played_; }

  private:
    [[noreturn]] void end(Runner& runner, RunOutcome::End how);

    Run run_;
    RunStartFrom from_;
    size_t frame_ = 0;
    RunCapture capture_;
    RunOutcome outcome_;
    std::optional<Run> played_;
};

}  // namespace zk
