#pragma once
// The words a mission source is written in, read and written: names, decimal and hex
// numbers, signed bytes, and the eight fire directions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::tools {

// Whether w may name a legend entry or a label: 1 to 8 letters, digits, '-' or '_'.
bool isName(std::string_view w);

// A decimal number, optionally negative, within lo..hi; nothing when w is not one.
std::optional<long> number(std::string_view w, long lo, long hi);

// Two hex digits, either case; nothing when w is not exactly that.
std::optional<uint8_t> hexPair(std::string_view w);

// A byte as two lower-case hex digits.
std::string hexByte(uint8_t b);

// A stored byte read as the signed value the game takes it for.
inline int8_t signedByte(uint8_t b) {
    return static_cast<int8_t>(b);
}

// A stored byte written as a signed decimal number.
std::string signedText(uint8_t b);

// The eight fire directions joined by '+' (each at most once), or "all": the mask of bits
// 01h..80h; nothing when a name is unknown or repeated.
std::optional<uint8_t> parseDirections(std::string_view w);

// Names of the eight fire directions, by bit 01h..80h.
std::string directionNames(uint8_t mask);

}  // namespace zk::tools
