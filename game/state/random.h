#pragma once
// The one random generator of the program. Its draws, in their order, are behaviour:
// the demo replays against them.

#include <cstdint>

namespace zk {

struct Game;

struct RandomState {
    uint32_t seed = 0;
};

// seed := seed * 134775813 + 1, then (seed div 65536) mod n.
uint16_t random(Game& game, uint16_t n);

}  // namespace zk
