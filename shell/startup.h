#pragma once
// Start-up, the best times and the two ways out of the program.

#include <string>
#include <vector>

namespace zk {

struct Game;

inline constexpr const char* kBestFileName = "best";
inline constexpr const char* kFarewellLine = "THANKS FOR PLAYING \"KRAVENTOLIMUS ZANDORK\" !!!";

// The command line (nothing, "e" or "v"), the adapter, the pools and templates, both
// interrupt handlers, the fast timer, the sprite banks, the font, the best times and
// the stars, in that order. Ends the program (ProgramExit) on a bad command line or a
// missing resident file.
void startUp(Game& game, const std::vector<std::string>& args);

// Reads "best" into bestTimes. A missing or short file gives no records: 65535 each.
void readBestTimes(Game& game);
// Writes the 20 bytes of bestTimes whole: to a temporary file that is flushed to the
// disk and then renamed over "best", so "best" is at every moment the old file or the
// new one. Does nothing before the best times have been read.
void writeBestTimes(Game& game);

// The machine given back, "best" written, the farewell line, a second's wait, exit 0.
[[noreturn]] void quitProgram(Game& game);
// Waits for a key; returns unless it is Quit, which ends the program silently (the
// machine given back and "best" written, exit 0).
void waitKeyOrQuit(Game& game);

}  // namespace zk
