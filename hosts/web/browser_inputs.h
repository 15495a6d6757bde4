#pragma once
// What the browser reports, in the numbers the bindings use, so the page and the window
// share one set of bindings: keys by their place on the keyboard (KeyboardEvent.code,
// such as "KeyW" or "ArrowUp") as USB HID usage numbers, and the buttons of a gamepad
// in the browser's standard mapping as the standard layout's inputs.

#include <optional>
#include <string_view>

#include "kit/input/bindings.h"

namespace zk {

// Nothing for a code the PC keyboard has no key for.
std::optional<KeyUsage> keyFromDomCode(std::string_view code);

// A button of the browser's standard gamepad mapping (0 south, 1 east, ... 8 back,
// 9 start, 12..15 the d-pad, 16 home) as the input the bindings name; the triggers
// (6 and 7) are axes pushed forward there. Nothing for a number the mapping lacks.
std::optional<PadInput> padInputFromStandardButton(int button);

}  // namespace zk
