#pragma once
// What the simulation of a mission reads and writes, as one copyable value: the world
// and its pools, the counters, the random generator, the map as play has changed it,
// and the ControlByte. Pictures, palettes and sound are left out: nothing in them
// steers the game, so a saved future can be restored onto any game of the mission.

#include <cstdint>

#include "game/gameplay/mission_map.h"
#include "game/gameplay/world.h"
#include "game/state/counters.h"
#include "game/state/random.h"

namespace zk {
struct Game;
}

namespace zk::autopilot {

struct PlayState {
    World world;
    Counters counters;
    RandomState random;
    MissionMap map;
    uint8_t controlByte = 0;
    int32_t playFrameNumber = 0;
};

PlayState saveState(const Game& game);
// Puts a saved state into a game of the same mission. The background in video memory
// is not rewound (a wrecked block may stay drawn); the game never reads it back.
void restoreState(Game& game, const PlayState& state);

}  // namespace zk::autopilot
