#pragma once

namespace zk {
struct Game;
// The map fights back: releases, turret shots and aimed missiles of the cells in view.
void runSpawner(Game& game);
}  // namespace zk
