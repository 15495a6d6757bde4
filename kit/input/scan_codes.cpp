#include "kit/input/scan_codes.h"

#include <algorithm>
#include <array>

namespace zk {

namespace {

struct KeyRow {
    KeyUsage usage;
    bool extended;
    uint8_t code;
};

// By usage number, for a binary search.
constexpr KeyRow kKeys[] = {
    {4, false, 0x1E},    // A
    {5, false, 0x30},    // B
    {6, false, 0x2E},    // C
    {7, false, 0x20},    // D
    {8, false, 0x12},    // E
    {9, false, 0x21},    // F
    {10, false, 0x22},   // G
    {11, false, 0x23},   // H
    {12, false, 0x17},   // I
    {13, false, 0x24},   // J
    {14, false, 0x25},   // K
    {15, false, 0x26},   // L
    {16, false, 0x32},   // M
    {17, false, 0x31},   // N
    {18, false, 0x18},   // O
    {19, false, 0x19},   // P
    {20, false, 0x10},   // Q
    {21, false, 0x13},   // R
    {22, false, 0x1F},   // S
    {23, false, 0x14},   // T
    {24, false, 0x16},   // U
    {25, false, 0x2F},   // V
    {26, false, 0x11},   // W
    {27, false, 0x2D},   // X
    {28, false, 0x15},   // Y
    {29, false, 0x2C},   // Z
    {30, false, 0x02},   // 1
    {31, false, 0x03},   // 2
    {32, false, 0x04},   // 3
    {33, false, 0x05},   // 4
    {34, false, 0x06},   // 5
    {35, false, 0x07},   // 6
    {36, false, 0x08},   // 7
    {37, false, 0x09},   // 8
    {38, false, 0x0A},   // 9
    {39, false, 0x0B},   // 0
    {40, false, 0x1C},   // Return
    {41, false, 0x01},   // Escape
    {42, false, 0x0E},   // Backspace
    {43, false, 0x0F},   // Tab
    {44, false, 0x39},   // Space
    {45, false, 0x0C},   // -
    {46, false, 0x0D},   // =
    {47, false, 0x1A},   // [
    {48, false, 0x1B},   // ]
    {49, false, 0x2B},   // backslash
    {50, false, 0x2B},   // #
    {51, false, 0x27},   // ;
    {52, false, 0x28},   // '
    {53, false, 0x29},   // `
    {54, false, 0x33},   // ,
    {55, false, 0x34},   // .
    {56, false, 0x35},   // /
    {57, false, 0x3A},   // CapsLock
    {58, false, 0x3B},   // F1
    {59, false, 0x3C},   // F2
    {60, false, 0x3D},   // F3
    {61, false, 0x3E},   // F4
    {62, false, 0x3F},   // F5
    {63, false, 0x40},   // F6
    {64, false, 0x41},   // F7
    {65, false, 0x42},   // F8
    {66, false, 0x43},   // F9
    {67, false, 0x44},   // F10
    {68, false, 0x57},   // F11
    {69, false, 0x58},   // F12
    {71, false, 0x46},   // ScrollLock
    {73, true, 0x52},    // Insert
    {74, true, 0x47},    // Home
    {75, true, 0x49},    // PageUp
    {76, true, 0x53},    // Delete
    {77, true, 0x4F},    // End
    {78, true, 0x51},    // PageDown
    {79, true, 0x4D},    // Right
    {80, true, 0x4B},    // Left
    {81, true, 0x50},    // Down
    {82, true, 0x48},    // Up
    {83, false, 0x45},   // Numlock
    {84, true, 0x35},    // Keypad /
    {85, false, 0x37},   // Keypad *
    {86, false, 0x4A},   // Keypad -
    {87, false, 0x4E},   // Keypad +
    {88, true, 0x1C},    // Keypad Enter
    {89, false, 0x4F},   // Keypad 1
    {90, false, 0x50},   // Keypad 2
    {91, false, 0x51},   // Keypad 3
    {92, false, 0x4B},   // Keypad 4
    {93, false, 0x4C},   // Keypad 5
    {94, false, 0x4D},   // Keypad 6
    {95, false, 0x47},   // Keypad 7
    {96, false, 0x48},   // Keypad 8
    {97, false, 0x49},   // Keypad 9
    {98, false, 0x52},   // Keypad 0
    {99, false, 0x53},   // Keypad .
    {100, false, 0x56},  //
    {101, true, 0x5D},   // Application
    {224, false, 0x1D},  // Left Ctrl
    {225, false, 0x2A},  // Left Shift
    {226, false, 0x38},  // Left Alt
    {227, true, 0x5B},   // Left GUI
    {228, true, 0x1D},   // Right Ctrl
    {229, false, 0x36},  // Right Shift
    {230, true, 0x38},   // Right Alt
    {231, true, 0x5C},   // Right GUI
};

}  // namespace

ScanCode scanCodeOf(KeyUsage key) {
    const auto* row = std::lower_bound(std::begin(kKeys), std::end(kKeys), key,
                                       [](const KeyRow& r, KeyUsage k) { return r.usage < k; });
    if (row == std::end(kKeys) || row->usage != key) return {};
    return {row->extended, row->code};
}

}  // namespace zk
