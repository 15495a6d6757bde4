#pragma once
// The readable form of a sprite bank: one block per sprite, its index, an optional
// name and its rows of pixels ('.' transparent, 0-F a colour). See
// docs/source-formats.md.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/display/sprite_bank.h"
#include "tools/source_text.h"

namespace zk::tools {

inline constexpr int8_t kTransparent = -1;

struct SourceSprite {
    int index = 0;
    std::string name;
    int line = 0;   // of its "sprite" line
    int width = 0;  // pixels, a multiple of 8
    int height = 0;
    std::vector<int8_t> pixels;  // row by row; kTransparent or a colour 0..15
};

// Parses a source; on success the sprites are in index order, 0 to the highest.
SourceFault parseSpriteSource(std::string_view text, std::vector<SourceSprite>& sprites);

// The record of one sprite as the blitter reads it.
std::vector<uint8_t> encodeSpriteRecord(const SourceSprite& sprite);

// Lays the records out in index order, a record identical to an earlier one stored
// once. Fails when the data area would not fit the 16-bit offsets.
SourceFault buildSpriteBank(const std::vector<SourceSprite>& sprites, SpriteBank& bank);

// Source text to bank file bytes.
SourceFault compileSpriteSource(std::string_view text, std::vector<uint8_t>& bankFile);

// The canonical source of a sound bank. Fails on a record the source cannot hold
// (wider than 7 bytes, or a transparent pixel with colour bits).
SourceFault formatSpriteSource(const SpriteBank& bank, std::string& text);

// Bank file bytes to canonical source; a damaged bank is refused with the reader's
// own message.
SourceFault decompileSpriteBank(std::span<const uint8_t> bankFile, std::string& text);

}  // namespace zk::tools
