#pragma once
// The state a mission starts from, taken from a game at its first frame and put into
// another: what earlier play leaves behind that the mission's own start does not set.

#include "kit/runs/run_file.h"

namespace zk {

struct Game;

// At the start of a mission (before its first frame).
RunStart captureRunStart(const Game& game);
// Puts start into a game of the same mission at its start; the rest of what the
// mission starts from, the game has set itself.
void applyRunStart(Game& game, const RunStart& start);

}  // namespace zk
