#pragma once
// Keys by their place on the keyboard, as the PC keyboard reports them (set 1). Keys
// come in as USB HID usage numbers, which is what SDL's scan codes and the browser's
// KeyboardEvent.code both name.

#include <cstdint>

#include "kit/input/bindings.h"

namespace zk {

struct ScanCode {
    bool extended = false;  // sent after an E0h prefix
    uint8_t code = 0;       // the make code; 0 for a key the PC keyboard does not have
};

// The make code of a key; code 0 for one the PC keyboard lacks. Print Screen and Pause
// send multi-byte sequences of their own that nothing here listens to: code 0 too.
ScanCode scanCodeOf(KeyUsage key);

}  // namespace zk
