#include "kit/taps/run_replay_tap.h"

#include "game/flow/game_flow.h"
#include "game/input_sound/keyboard.h"
#include "game/state/game.h"
#include "kit/run/runner.h"
#include "kit/runs/run_start.h"

namespace zk {

RunReplayTap::RunReplayTap(Run run, RunStartFrom from) : run_(std::move(run)), from_(from) {}

void RunReplayTap::prepare(Machine& machine) {
    // "cfg" in memory names the mission as the first and the last; the credits come
    // with the start state.
    machine.dos.provideFile("cfg", {run_.mission, run_.mission, 0});
}

void RunReplayTap::onPoll(Runner& runner) {
    // The game starts at once: a key is held while the title waits.
    if (Game* game = runner.game(); game && game->screen == "title")
        game->keyboard.controlByte = kControlFire;
}

void RunReplayTap::onMissionStart(Runner& runner) {
    Game& game = *runner.game();
    if (from_ == RunStartFrom::Run) applyRunStart(game, run_.start);
    capture_.start(game);
    frame_ = 0;
    game.keyboard.controlByte = run_.controls[0];
}

void RunReplayTap::onPlayFrame(Runner& runner, uint8_t control) {
    capture_.frame(*runner.game(), control);
    if (++frame_ < run_.controls.size())
        runner.game()->keyboard.controlByte = run_.controls[frame_];
}

void RunReplayTap::onFlip(Runner& runner) {
    // As a replayed recording: a mission that goes on after the last byte is unfinished,
    // told before the next frame acts on a byte that is not in the run.
    const Game* game = runner.game();
    if (!game || frame_ < run_.controls.size() || game->screen != "play" ||
        game->playFrameNumber <= 0 || !missionGoesOn(*game))
        return;
    end(runner, RunOutcome::End::Unfinished);
}

void RunReplayTap::onMissionEnd(Runner& runner) {
    const Game& game = *runner.game();
    played_ = capture_.end(game);
    end(runner, played_ ? RunOutcome::End::Won : RunOutcome::End::Lost);
}

void RunReplayTap::end(Runner& runner, RunOutcome::End how) {
    const Counters& c = runner.game()->counters;
    outcome_.end = how;
    outcome_.frames = static_cast<uint32_t>(frame_);
    outcome_.timePoints = c.timePoints;
    outcome_.targetsLeft = c.targetsLeft;
    throw RunStop{how == RunOutcome::End::Won ? 0 : 4, ""};
}

}  // namespace zk
