#pragma once
// One mission on its own machine, stepped one ControlByte at a time: the autopilot's
// way into the game. Each search thread owns one; states move between them as values.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/state/game.h"
#include "machine/machine.h"
#include "tools/autopilot/play_state.h"

namespace zk::autopilot {

// The frame a recording is played with. Play: the frame of a game, byte k read by
// frame k. Demo: the attract mode's frame on mission 1, without counters, credits or
// an end; there the player sees each byte one frame after it was read.
enum class FrameKind { Play, Demo };

// The state of mission n right before its first frame, when a game is started at that
// mission from the title ("cfg" naming it first and last, no credits). Taken from the
// game itself, run up to that moment. Throws std::runtime_error naming the file at fault.
PlayState captureMissionStart(const std::filesystem::path& dataDir, uint8_t mission);

class MissionRunner {
  public:
    // Starts the game's resident parts and loads mission n; throws std::runtime_error
    // with the game's own message when a data file is missing or damaged.
    MissionRunner(const std::filesystem::path& dataDir, uint8_t mission, FrameKind kind);
    ~MissionRunner();
    MissionRunner(const MissionRunner&) = delete;
    MissionRunner& operator=(const MissionRunner&) = delete;

    void load(const PlayState& state) { restoreState(*game_, state); }
    PlayState save() const { return saveState(*game_); }

    // One frame that reads `control`.
    void step(uint8_t control);
    // The frame loop of a game would stop: ships and credits gone, or no target left.
    // A demo never ends.
    bool over() const;
    bool won() const;

    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    FrameKind kind() const { return kind_; }

  private:
    Machine machine_;
    std::unique_ptr<Game> game_;
    FrameKind kind_;
};

}  // namespace zk::autopilot
