/*
 * updateExplosions accepts the game state and has no effect on it.
 */
#include "gameplay/explosions.h"

#include "shell/game.h"

namespace zk {

void updateExplosions(Game& game) {
    (void)game;
}

}  // namespace zk
