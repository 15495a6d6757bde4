#pragma once
// Sprite banks: the file format, the bank in memory, and the checks that keep every
// record inside the bank's data area.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk {

struct Game;

inline constexpr int kMaxSprites = 200;
// A bank may hold records up to 7 bytes wide, but only silhouettes are drawn that wide;
// drawSprite stops at kMaxSolidWidth.
inline constexpr int kMaxSpriteWidth = 7;
inline constexpr int kMaxSolidWidth = 6;

// A record as stored in a bank: height, width in bytes, then the mask plane and the
// four colour planes of height x width bytes each.
struct SpriteRecord {
    uint8_t height = 0;
    uint8_t width = 0;
    const uint8_t* mask = nullptr;  // followed by colour planes 0..3
    // Colour plane k (0..3): height x width bytes after the mask and the planes before it.
    const uint8_t* plane(int k) const { return mask + static_cast<size_t>(k + 1) * height * width; }
};

struct SpriteBank {
    uint16_t spriteCount = 0;
    uint16_t dataSize = 0;
    std::array<uint16_t, kMaxSprites + 1> offsets{};
    std::vector<uint8_t> data;  // dataSize bytes of records

    // True when index names one of the bank's sprites.
    bool has(int index) const { return index >= 0 && index < spriteCount; }
    // The record of sprite index; the bank has been checked on loading, so it lies
    // wholly inside the data area.
    SpriteRecord record(int index) const;
};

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
