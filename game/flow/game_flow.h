#pragma once
// The game flow from the title to the end screens.

// The frame of play is a screen the flow runs; the hosts and tools that step through a
// mission have always found it here.
#include "game/screens/mission_play.h"

namespace zk {

struct Game;

// Title, then missions from the configured first one until the game is lost or the
// last mission is won, then the title again. Never returns: the program ends through
// the exits (game/state/exits.h).
[[noreturn]] void gameFlow(Game& game);

}  // namespace zk
