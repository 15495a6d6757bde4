#pragma once
// What the display keeps: the draw page and the adapter, the palette between fades, the
// two sprite banks and the small font. The routines that use it are in game/display/.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk {

struct DisplayState {
    uint16_t drawPage = 0;      // where every drawing operation writes
    uint8_t egaOnly = 0;        // 1 on an EGA: no DAC, nothing fades
    uint16_t shadowColour = 0;  // low four bits: the colour of silhouettes
};

struct PaletteState {
    std::array<uint8_t, 48> currentPalette{};  // red, green, blue of colours 0..15, 0..63
    std::array<uint8_t, 48> targetPalette{};
    uint16_t fadeStepCounter = 0;
};

inline constexpr int kMaxSprites = 200;
// A bank may hold records up to 7 bytes wide, but only silhouettes are drawn that wide;
// drawSprite stops at kMaxSolidWidth.
inline constexpr int kMaxSpriteWidth = 7;
inline constexpr int kMaxSolidWidth = 6;

// 2 + 5*h*w: the header bytes, the mask and the four colour planes.
constexpr size_t recordSize(size_t height, size_t width) {
    return 2 + 5 * height * width;
}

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

struct SmallFont {
    uint8_t fontColour = 0;
    uint8_t height = 0;
    std::array<uint8_t, 2048> glyphs{};
};

}  // namespace zk
