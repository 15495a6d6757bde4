#pragma once
// Start-up, the best times and the two ways out of the program.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk {

struct Game;

inline constexpr const char* kBestFileName = "best";
inline constexpr size_t kBestBytes = 20;
inline constexpr const char* kFarewellLine = "THANKS FOR PLAYING \"KRAVENTOLIMUS ZANDORK\" !!!";
// Said when "best" could not be put in place (a full or read-only disk): the old file is
// kept whole, and the times of this game are gone with the program.
inline constexpr const char* kBestNotWrittenLine =
    "\"best\": cannot be written; the best times of this game are not kept";
// The same with the reason ("cannot be written: No space left on device", "another game
// held it for 10 s").
std::string bestNotKeptLine(const std::string& reason);
// Why a file a "best" link leads to is not a best file the game may write over ("holds
// 35 bytes, not the 20 of a best file"); empty when it is one (20 bytes, or empty).
std::string notABestFile(size_t size);

// The command line (nothing, "e" or "v"), the adapter, the pools and templates, both
// interrupt handlers, the fast timer, the sprite banks, the font, the best times and
// the stars, in that order. Ends the program (ProgramExit) on a bad command line or a
// missing resident file.
void startUp(Game& game, const std::vector<std::string>& args);

// The best times of missions 1..10 (index 0 unused) that the bytes of "best" hold: the
// first 20 bytes as ten 16-bit little-endian words; fewer than 20 bytes hold no records
// (65535 each).
std::array<uint16_t, 11> parseBestTimes(std::span<const uint8_t> bytes);
// The 20 bytes of "best" for these times.
std::array<uint8_t, kBestBytes> encodeBestTimes(const std::array<uint16_t, 11>& times);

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
