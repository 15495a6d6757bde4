/*
 * updatePickups accepts the game state and returns without altering it.
 */
#include "gameplay/pickups.h"

#include "shell/game.h"

namespace zk {

void updatePickups(Game& game) {
    (void)game;
}

}  // namespace zk
