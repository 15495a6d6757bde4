#pragma once
// Keys by their place on the keyboard, as the PC keyboard reports them (set 1).

#include <SDL.h>

#include <cstdint>

namespace zk::sdl {

struct ScanCode {
    bool extended = false;  // sent after an E0h prefix
    uint8_t code = 0;       // the make code; 0 for a key the PC keyboard does not have
};

ScanCode scanCodeOf(SDL_Scancode key);

}  // namespace zk::sdl
