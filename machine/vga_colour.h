#pragma once
// The adapter's own colours, shared by its BIOS (the default DAC) and its output (an
// EGA, which has no DAC). Not part of the adapter's interface: vga.h leaves it out.

#include <cstdint>

#include "machine/vga_registers.h"

namespace zk {

// Takes a six-bit colour value, gives the colour a 200-line display shows for it; also
// the 64 entries a VGA BIOS loads into the DAC for mode 0Dh: bits 0-2 blue, green, red
// at 2Ah, bit 4 adds 15h to all three, bits 3 and 5 are ignored; colour 6 is brown.
inline Rgb6 cgaColour(uint8_t v) {
    auto i = static_cast<uint8_t>(((v >> 4) & 1) * 0x15);
    Rgb6 c{static_cast<uint8_t>(((v >> 2) & 1) * 0x2A + i),
           static_cast<uint8_t>(((v >> 1) & 1) * 0x2A + i),
           static_cast<uint8_t>((v & 1) * 0x2A + i)};
    if ((v & 0x17) == 6) c.g = 0x15;  // brown, not dark yellow
    return c;
}

}  // namespace zk
