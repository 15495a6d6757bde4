/*
 * updateEnemies accepts the game state and leaves it as it is.
 */
#include "gameplay/enemies.h"

#include "shell/game.h"

namespace zk {

void updateEnemies(Game& game) {
    (void)game;
}

}  // namespace zk
