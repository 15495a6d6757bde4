#pragma once

namespace zk {
struct Game;
// The game stops: a panel grows out of the middle with a rising tone, shows the times,
// the credits and the sound setting (Left and Right change it, once per press), and
// shrinks away on Fire, Enter or Esc. Returns with every key released; the new sound
// setting takes effect only then.
void pausePanel(Game& game);
}  // namespace zk
