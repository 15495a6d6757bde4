#pragma once
// Start-up: everything the game needs before its first screen.

#include <string>
#include <vector>

// The best times and the ways out live with the game's state, below every screen that
// uses them; the program and the hosts have always found them here.
#include "game/state/best_times.h"
#include "game/state/exits.h"

namespace zk {

struct Game;

// The command line (nothing, "e" or "v"), the adapter, the pools and templates, both
// interrupt handlers, the fast timer, the sprite banks, the font, the best times and
// the stars, in that order. Ends the program (ProgramExit) on a bad command line or a
// missing resident file.
void startUp(Game& game, const std::vector<std::string>& args);

}  // namespace zk
