#pragma once
// The best times: the 20 bytes of "best", read at start-up and written whole by every
// way out of the program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zk {

struct Game;

inline constexpr const char* kBestFileName = "best";
inline constexpr size_t kBestBytes = 20;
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

}  // namespace zk
