#pragma once
// A message box for a player who started the game from a desktop menu, where nobody
// reads standard error.

#include <string>

namespace zk::sdl {

// Shows `text` in an error box titled with the game's name until the player closes it or
// an end signal comes (those of kit/run/end_signals.h, installed here for the time the
// box stands), which closes the box. False when no box could be shown.
bool showErrorUntilClosedOrEnded(const std::string& text);

}  // namespace zk::sdl
