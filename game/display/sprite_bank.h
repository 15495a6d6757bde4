#pragma once
// Sprite banks: the file format, the bank in memory, and the checks that keep every
// record inside the bank's data area.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/state/display_state.h"

namespace zk {

struct Game;

// Parses a bank file already in memory. Returns an empty string when the bank is
// sound, else what is wrong with it (and leaves the bank empty). A sound bank has at
// most 200 sprites, exactly dataSize bytes after its offset table, and every record
// (height 1..255, width 1..7) wholly inside its data area.
std::string parseSpriteBank(std::span<const uint8_t> bytes, SpriteBank& bank);
// Serialises a bank back into the file format.
std::vector<uint8_t> serialiseSpriteBank(const SpriteBank& bank);

// Reads a bank file; a missing or damaged file stops the program with a message that
// names it.
void loadSpriteBank(Game& game, const std::string& fileName, SpriteBank& bank);

}  // namespace zk
