/*
 * Translates the browser's names and numbers for keys and gamepad buttons through two fixed
 * tables. Keys are found by comparing the name with the entries in turn; buttons index an array
 * where the sign tells a plain button from a trigger axis. Neither function keeps state, and both
 * return nothing for input they do not know, so a caller can drop the event.
 */
#include "hosts/web/browser_inputs.h"

#include <iterator>

namespace zk {

namespace {

struct DomKey {
    std::string_view code;
    KeyUsage usage;
};

// The usages run from 4 to 101 without 50, then 224 to 231 for the modifiers. They do not follow
// character order: "Digit0" is 39, after "Digit9" at 38, so a digit's number cannot be worked out
// from its character.
constexpr DomKey kDomKeys[] = {
    {"KeyA", 4},
    {"KeyB", 5},
    {"KeyC", 6},
    {"KeyD", 7},
    {"KeyE", 8},
    {"KeyF", 9},
    {"KeyG", 10},
    {"KeyH", 11},
    {"KeyI", 12},
    {"KeyJ", 13},
    {"KeyK", 14},
    {"KeyL", 15},
    {"KeyM", 16},
    {"KeyN", 17},
    {"KeyO", 18},
    {"KeyP", 19},
    {"KeyQ", 20},
    {"KeyR", 21},
    {"KeyS", 22},
    {"KeyT", 23},
    {"KeyU", 24},
    {"KeyV", 25},
    {"KeyW", 26},
    {"KeyX", 27},
    {"KeyY", 28},
    {"KeyZ", 29},
    {"Digit1", 30},
    {"Digit2", 31},
    {"Digit3", 32},
    {"Digit4", 33},
    {"Digit5", 34},
    {"Digit6", 35},
    {"Digit7", 36},
    {"Digit8", 37},
    {"Digit9", 38},
    {"Digit0", 39},
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F1", 58},
    {"F2", 59},
    {"F3", 60},
    {"F4", 61},
    {"F5", 62},
    {"F6", 63},
    {"F7", 64},
    {"F8", 65},
    {"F9", 66},
    {"F10", 67},
    {"F11", 68},
    {"F12", 69},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"Numpad1", 89},
    {"Numpad2", 90},
    {"Numpad3", 91},
    {"Numpad4", 92},
    {"Numpad5", 93},
    {"Numpad6", 94},
    {"Numpad7", 95},
    {"Numpad8", 96},
    {"Numpad9", 97},
    {"Numpad0", 98},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ContextMenu", 101},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
};

}  // namespace

std::optional<KeyUsage> keyFromDomCode(std::string_view code) {
    // An exact match, case included: "KeyW" gives 26, "keyw" nothing.
    for (const DomKey& key : kDomKeys) {
        if (key.code == code) return key.usage;
    }
    return std::nullopt;
}

std::optional<PadInput> padInputFromStandardButton(int button) {
    using Kind = PadInput::Kind;
    // The standard mapping's order, against the layout the bindings number (the same
    // as SDL's game controller): a b x y back guide start leftstick rightstick
    // leftshoulder rightshoulder dpup dpdown dpleft dpright, triggers as axes 4 and 5.
    constexpr int8_t kButtonOf[] = {0, 1, 2, 3, 9, 10, -4, -5, 4, 6, 7, 8, 11, 12, 13, 14, 5};
    // Checked before the array is read: its 17 entries take buttons 0 to 16, so -1 and 17 give
    // nothing.
    if (button < 0 || button >= static_cast<int>(std::size(kButtonOf))) return std::nullopt;
    const int mapped = kButtonOf[button];
    // A negative entry is an axis number with its sign turned: button 6 reads -4 and becomes axis
    // 4 pushed forward. Axis 0 could not be written this way, as it would read as button 0.
    if (mapped < 0) return PadInput{Kind::AxisPositive, static_cast<uint8_t>(-mapped)};
    return PadInput{Kind::Button, static_cast<uint8_t>(mapped)};
}

}  // namespace zk
