/*
 * updateEnemyShots accepts the game state and changes nothing in it.
 */
#include "gameplay/enemy_shots.h"

#include "shell/game.h"

namespace zk {

void updateEnemyShots(Game& game) {
    (void)game;
}

}  // namespace zk
