#pragma once
// The browser's names of keys by their place on the keyboard (KeyboardEvent.code, such
// as "KeyW" or "ArrowUp"), as USB HID usage numbers: the same numbers the window's keys
// and the settings file's key names use, so the page and the window share bindings.

#include <optional>
#include <string_view>

#include "hosts/common/bindings.h"

namespace zk {

// Nothing for a code the PC keyboard has no key for.
std::optional<KeyUsage> keyFromDomCode(std::string_view code);

}  // namespace zk
