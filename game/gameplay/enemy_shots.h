#pragma once

namespace zk {
struct Game;
// Turret shots, missiles and enemy fire: move, leave, animate, hit the ship, draw.
void updateEnemyShots(Game& game);
}  // namespace zk
