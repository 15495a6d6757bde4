#pragma once

namespace zk {
struct Game;
// Records the best time (a lower time only), shows the mission time and the best time
// until Enter, flies the ship off the top while the colours fade, clears the play area
// and moves on to the next mission.
void missionCompleteScreen(Game& game);
}  // namespace zk
