/*
 * Turns SDL's key positions into the codes a PC keyboard sends in scan code set 1. Two runs of
 * keys that both sides number in the same order are computed; the other keys go through a switch,
 * one case each. The result pairs a make code with a flag for the E0h prefix, and a key without an
 * entry gives a zero code. It keeps no state, so the same key gives the same answer at any time
 * and in any order of calls.
 */
#include "hosts/sdl/scan_codes.h"

namespace zk::sdl {

// The result is the make code alone. In set 1 a release is the same code with bit 80h added, and
// the codes here stay at 5Dh or below, so that bit is free. Both fields matter: different keys can
// share a code and differ only in the prefix.
ScanCode scanCodeOf(SDL_Scancode key) {
    // Letters, digits and the main block in the order of their key numbers.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_9)
        return {false, static_cast<uint8_t>(0x02 + (key - SDL_SCANCODE_1))};
    // The run must stop at F10: F10 gives 3Bh + 9 = 44h, and the next code, 45h, belongs to Num
    // Lock. F11 and F12 therefore have cases of their own further down.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10)
        return {false, static_cast<uint8_t>(0x3B + (key - SDL_SCANCODE_F1))};
    // Keys 1 to 9 and F1 to F10 have already returned, so they need no case here.
    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            return {false, 0x01};
        // SDL numbers 0 after 9, as the top row does, so this is also what the formula above would
        // give: 02h + 9 = 0Bh.
        case SDL_SCANCODE_0:
            return {false, 0x0B};
        case SDL_SCANCODE_MINUS:
            return {false, 0x0C};
        case SDL_SCANCODE_EQUALS:
            return {false, 0x0D};
        case SDL_SCANCODE_BACKSPACE:
            return {false, 0x0E};
        case SDL_SCANCODE_TAB:
            return {false, 0x0F};
        // Letters cannot be computed: SDL numbers them by the alphabet, while these codes run
        // along the rows, so A is 1Eh but B is 30h. The place counts, not the label: on a French
        // keyboard the key marked A sits here and gives 10h.
        case SDL_SCANCODE_Q:
            return {false, 0x10};
        case SDL_SCANCODE_W:
            return {false, 0x11};
        case SDL_SCANCODE_E:
            return {false, 0x12};
        case SDL_SCANCODE_R:
            return {false, 0x13};
        case SDL_SCANCODE_T:
            return {false, 0x14};
        case SDL_SCANCODE_Y:
            return {false, 0x15};
        case SDL_SCANCODE_U:
            return {false, 0x16};
        case SDL_SCANCODE_I:
            return {false, 0x17};
        case SDL_SCANCODE_O:
            return {false, 0x18};
        case SDL_SCANCODE_P:
            return {false, 0x19};
        case SDL_SCANCODE_LEFTBRACKET:
            return {false, 0x1A};
        case SDL_SCANCODE_RIGHTBRACKET:
            return {false, 0x1B};
        case SDL_SCANCODE_RETURN:
            return {false, 0x1C};
        case SDL_SCANCODE_LCTRL:
            return {false, 0x1D};
        case SDL_SCANCODE_A:
            return {false, 0x1E};
        case SDL_SCANCODE_S:
            return {false, 0x1F};
        case SDL_SCANCODE_D:
            return {false, 0x20};
        case SDL_SCANCODE_F:
            return {false, 0x21};
        case SDL_SCANCODE_G:
            return {false, 0x22};
        case SDL_SCANCODE_H:
            return {false, 0x23};
        case SDL_SCANCODE_J:
            return {false, 0x24};
        case SDL_SCANCODE_K:
            return {false, 0x25};
        case SDL_SCANCODE_L:
            return {false, 0x26};
        case SDL_SCANCODE_SEMICOLON:
            return {false, 0x27};
        case SDL_SCANCODE_APOSTROPHE:
            return {false, 0x28};
        case SDL_SCANCODE_GRAVE:
            return {false, 0x29};
        case SDL_SCANCODE_LSHIFT:
            return {false, 0x2A};
        case SDL_SCANCODE_BACKSLASH:
            return {false, 0x2B};
        // Shares 2Bh with the backslash key, without a prefix on either, so the two cannot be told
        // apart from the result.
        case SDL_SCANCODE_NONUSHASH:
            return {false, 0x2B};
        case SDL_SCANCODE_Z:
            return {false, 0x2C};
        case SDL_SCANCODE_X:
            return {false, 0x2D};
        case SDL_SCANCODE_C:
            return {false, 0x2E};
        case SDL_SCANCODE_V:
            return {false, 0x2F};
        case SDL_SCANCODE_B:
            return {false, 0x30};
        case SDL_SCANCODE_N:
            return {false, 0x31};
        case SDL_SCANCODE_M:
            return {false, 0x32};
        case SDL_SCANCODE_COMMA:
            return {false, 0x33};
        case SDL_SCANCODE_PERIOD:
            return {false, 0x34};
        case SDL_SCANCODE_SLASH:
            return {false, 0x35};
        case SDL_SCANCODE_RSHIFT:
            return {false, 0x36};
        case SDL_SCANCODE_KP_MULTIPLY:
            return {false, 0x37};
        case SDL_SCANCODE_LALT:
            return {false, 0x38};
        case SDL_SCANCODE_SPACE:
            return {false, 0x39};
        case SDL_SCANCODE_CAPSLOCK:
            return {false, 0x3A};
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return {false, 0x45};
        case SDL_SCANCODE_SCROLLLOCK:
            return {false, 0x46};
        // The keypad sends its own codes, which are the cursor keys' without the
        // prefix: keypad 8, 2, 4 and 6 steer like the arrows.
        case SDL_SCANCODE_KP_7:
            // Num Lock plays no part here: keypad 7 gives 47h whether it is on or off.
            return {false, 0x47};
        case SDL_SCANCODE_KP_8:
            return {false, 0x48};
        case SDL_SCANCODE_KP_9:
            return {false, 0x49};
        case SDL_SCANCODE_KP_MINUS:
            return {false, 0x4A};
        case SDL_SCANCODE_KP_4:
            return {false, 0x4B};
        case SDL_SCANCODE_KP_5:
            return {false, 0x4C};
        case SDL_SCANCODE_KP_6:
            return {false, 0x4D};
        case SDL_SCANCODE_KP_PLUS:
            return {false, 0x4E};
        case SDL_SCANCODE_KP_1:
            return {false, 0x4F};
        case SDL_SCANCODE_KP_2:
            return {false, 0x50};
        case SDL_SCANCODE_KP_3:
            return {false, 0x51};
        case SDL_SCANCODE_KP_0:
            return {false, 0x52};
        case SDL_SCANCODE_KP_PERIOD:
            return {false, 0x53};
        case SDL_SCANCODE_NONUSBACKSLASH:
            return {false, 0x56};
        case SDL_SCANCODE_F11:
            return {false, 0x57};
        case SDL_SCANCODE_F12:
            return {false, 0x58};
        // The keys added by the enhanced keyboard come after E0h.
        case SDL_SCANCODE_KP_ENTER:
            // The same code as Return; only the prefix tells the two apart.
            return {true, 0x1C};
        case SDL_SCANCODE_RCTRL:
            return {true, 0x1D};
        case SDL_SCANCODE_KP_DIVIDE:
            return {true, 0x35};
        case SDL_SCANCODE_RALT:
            return {true, 0x38};
        case SDL_SCANCODE_HOME:
            return {true, 0x47};
        case SDL_SCANCODE_UP:
            return {true, 0x48};
        case SDL_SCANCODE_PAGEUP:
            return {true, 0x49};
        case SDL_SCANCODE_LEFT:
            return {true, 0x4B};
        case SDL_SCANCODE_RIGHT:
            return {true, 0x4D};
        case SDL_SCANCODE_END:
            return {true, 0x4F};
        case SDL_SCANCODE_DOWN:
            return {true, 0x50};
        case SDL_SCANCODE_PAGEDOWN:
            return {true, 0x51};
        case SDL_SCANCODE_INSERT:
            return {true, 0x52};
        case SDL_SCANCODE_DELETE:
            return {true, 0x53};
        case SDL_SCANCODE_LGUI:
            return {true, 0x5B};
        case SDL_SCANCODE_RGUI:
            return {true, 0x5C};
        case SDL_SCANCODE_APPLICATION:
            return {true, 0x5D};
        // Print Screen and Pause send multi-byte sequences of their own that nothing
        // here listens to; they are left out.
        default:
            // The code is 0, which no case above returns, so testing the code alone is enough to
            // spot a key without an entry.
            return {};
    }
}

}  // namespace zk::sdl
