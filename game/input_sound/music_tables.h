#pragma once
// The note frequencies and the two tunes, exactly as the game has always played them.

#include <array>
#include <cstdint>

namespace zk {

// Entries 1..108 (index 0 unused): C of octave 1 to B of octave 9.
extern const std::array<uint16_t, 109> kNoteFrequencies;
// Tune A, the closing tune: note, duration.
extern const std::array<std::array<uint8_t, 2>, 120> kTuneA;
// Tune B, the mission tune: note 1, note 2, three unused bytes, duration.
extern const std::array<std::array<uint8_t, 6>, 144> kTuneB;

}  // namespace zk
