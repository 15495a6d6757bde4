#pragma once
// The two ways out of the program that the game itself takes.

namespace zk {

struct Game;

inline constexpr const char* kFarewellLine = "THANKS FOR PLAYING \"KRAVENTOLIMUS ZANDORK\" !!!";
// The machine given back, "best" written, the farewell line, a second's wait, exit 0.
[[noreturn]] void quitProgram(Game& game);
// Waits for a key; returns unless it is Quit, which ends the program silently (the
// machine given back and "best" written, exit 0).
void waitKeyOrQuit(Game& game);

}  // namespace zk
