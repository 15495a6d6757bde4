#pragma once
// Twenty stars that shine through the black parts of the map.

#include "game/state/world_state.h"

namespace zk {

struct Game;

void scatterStars(Game& game);  // the start positions, drawn from the random generator
void drawStars(Game& game);
void driftStars(Game& game);  // once per frame, after the objects are drawn

}  // namespace zk
