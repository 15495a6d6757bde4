#pragma once

namespace zk {
struct Game;
// The ship blows up in 30 frames of explosions while the world goes on; "GAME OVER"
// stays until a key is pressed (after every key has been let go), then the colours fade.
void gameOverScreen(Game& game);
}  // namespace zk
