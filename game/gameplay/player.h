#pragma once

namespace zk {
struct Game;
// The player's whole frame: steering, limits, the ship, its shots and what they hit.
void updatePlayer(Game& game);
}  // namespace zk
