#pragma once

namespace zk {
struct Game;
// What shot-down enemies leave behind: drift, collect with its effect, draw.
void updatePickups(Game& game);
}  // namespace zk
