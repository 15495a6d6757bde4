#include "game/state/random.h"

#include "game/state/game.h"

namespace zk {

uint16_t random(Game& game, uint16_t n) {
    uint32_t& seed = game.random.seed;
    seed = seed * 134775813u + 1u;  // wraps modulo 2^32
    if (n == 0) return 0;           // the game never asks for random(0)
    return static_cast<uint16_t>((seed >> 16) % n);
}

}  // namespace zk
