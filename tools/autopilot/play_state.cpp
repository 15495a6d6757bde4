/*
 * Copies six parts of a game out and back by plain assignment. The two functions mirror each
 * other: a field added to PlayState needs a line in both, or a restored game keeps its own value.
 */
#include "tools/autopilot/play_state.h"

#include "game/state/game.h"

namespace zk::autopilot {

PlayState saveState(const Game& game) {
    PlayState s;
    s.world = game.world;
    s.counters = game.counters;
    s.random = game.random;
    s.map = game.map;
    s.controlByte = game.keyboard.controlByte;
    s.playFrameNumber = game.playFrameNumber;
    return s;
}

void restoreState(Game& game, const PlayState& state) {
    game.world = state.world;
    game.counters = state.counters;
    game.random = state.random;
    game.map = state.map;
    game.keyboard.controlByte = state.controlByte;
    game.playFrameNumber = state.playFrameNumber;
}

}  // namespace zk::autopilot
