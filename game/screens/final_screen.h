#pragma once

namespace zk {
struct Game;
// After the last mission: the closing picture and tune, the total time, a key (Quit ends
// the program here, silently), the credits rolling up, "THE END", a key, the fade-out.
// Leaves the sound setting at 3 (music and effects).
void finalScreen(Game& game);
}  // namespace zk
