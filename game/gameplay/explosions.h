#pragma once

namespace zk {
struct Game;
// Every explosion and piece of debris: ten frames of a falling tone and four sprites.
void updateExplosions(Game& game);
}  // namespace zk
