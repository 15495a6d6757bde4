#pragma once
// What the adapter's registers hold and where they sit, apart from the adapter itself:
// a DAC entry's colour, the video modes the BIOS can set, and the graphics controller's
// register indices.

#include <cstdint>

namespace zk {

// A DAC entry: six bits each of red, green and blue, 0..63.
struct Rgb6 {
    uint8_t r = 0, g = 0, b = 0;
};

// The BIOS mode numbers the game sets; biosSetMode takes any other as the text mode.
enum class VideoMode : uint8_t { Text = 0x03, Planar16 = 0x0D, Linear256 = 0x13 };

// Graphics controller register indices (port 3CEh).
namespace gc {
inline constexpr uint8_t kSetReset = 0, kEnableSetReset = 1, kColorCompare = 2, kDataRotate = 3,
                         kReadMapSelect = 4, kMode = 5, kMisc = 6, kColorDontCare = 7, kBitMask = 8;
}

}  // namespace zk
