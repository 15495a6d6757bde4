#pragma once

namespace zk {
struct Game;
// The flying enemies' whole frame: move, turn, leave, animate, ram the ship, take the
// player's shots, run their flight scripts and draw, slot by slot.
void updateEnemies(Game& game);
}  // namespace zk
