#include "kit/taps/replay_tap.h"

#include <iostream>

#include "files/printable.h"
#include "game/flow/game_flow.h"
#include "game/state/game.h"
#include "kit/run/runner.h"
#include "kit/taps/mission_recording.h"
#include "kit/taps/trace_tap.h"

namespace zk {

ReplayTap::ReplayTap(std::string path, TraceTap* trace) : path_(std::move(path)), trace_(trace) {}

bool ReplayTap::open(std::string* error) {
    auto recording = loadMissionRecording(path_, error);
    if (!recording) return false;
    recording_ = std::move(*recording);
    return true;
}

void OneMissionTap::prepare(Machine& machine) {
    const auto m = static_cast<uint8_t>(mission_);
    machine.dos.provideFile("cfg", {m, m, 0});
}

void ReplayTap::onPoll(Runner& runner) {
    // A replay starts its game at once: a key is held while the title waits.
    if (Game* game = runner.game(); game && game->screen == "title")
        game->keyboard.controlByte = kControlFire;
}

void ReplayTap::onMissionStart(Runner& runner) {
    frame_ = 0;
    runner.game()->keyboard.controlByte = recording_[0];
}

void ReplayTap::onPlayFrame(Runner& runner, uint8_t /*control*/) {
    // The player has read this frame's byte: the next frame's goes in now. The
    // recording holds no Pause or Quit, so the rest of this frame reads it alike.
    if (++frame_ < recording_.size()) runner.game()->keyboard.controlByte = recording_[frame_];
}

void ReplayTap::onMissionEnd(Runner& runner) {
    const Counters& c = runner.game()->counters;
    end(runner, c.targetsLeft == 0 && c.ships > 0, "");
}

void ReplayTap::onFlip(Runner& runner) {
    // The flip closes a frame of play: once the recording's last byte has been played
    // out, a mission that goes on is unfinished. Told here rather than when the next
    // frame reads its byte, as by then that frame has moved the ship and its shots have
    // hit with a byte that is not in the recording.
    const Game* game = runner.game();
    if (!game || frame_ < recording_.size() || game->screen != "play" ||
        game->playFrameNumber <= 0 || !missionGoesOn(*game))
        return;
    const int left = game->counters.targetsLeft;
    end(runner, false,
        text::printable(path_, text::kShownNameBytes) + ": the recording ended with " +
            std::to_string(left) + (left == 1 ? " target left" : " targets left"));
}

void ReplayTap::end(Runner& runner, bool won, const std::string& why) {
    const Counters& c = runner.game()->counters;
    std::string line = "{\"replay\":";
    line += won ? "\"won\"" : why.empty() ? "\"lost\"" : "\"unfinished\"";
    line += ",\"mission\":" + std::to_string(c.mission);
    line += ",\"frames\":" + std::to_string(frame_);
    line += ",\"timePoints\":" + std::to_string(c.timePoints);
    line += ",\"ships\":" + std::to_string(c.ships);
    line += ",\"targetsLeft\":" + std::to_string(c.targetsLeft) + "}\n";
    outcome_ = line.substr(0, line.size() - 1);
    if (trace_) trace_->write(line);
    std::cout << line;
    throw RunStop{won ? 0 : 4, why};
}

}  // namespace zk
