#pragma once
// What the player presses, and what the game is told: the seven game keys, the window's
// own keys, the names the settings file uses for keyboard keys and gamepad inputs, and
// the bindings between them. No SDL here: keys are USB HID usage numbers (which is what
// SDL's scan codes are) and gamepad inputs are the standard controller layout's numbers,
// so this can be read and tested without a display.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The keys the game reads, then the keys that belong to the window.
// Up to Quit reach the game; the rest are the host's own: a screenshot, the help and the
// options overlays.
enum class Action : uint8_t { Up, Down, Left, Right, Fire, Pause, Quit, Screenshot, Help, Options };
inline constexpr size_t kActionCount = 10;
inline constexpr size_t kGameActionCount = 7;  // Up to Quit: these reach the game

std::string_view actionName(Action action);
std::optional<Action> actionFromName(std::string_view name);

// The set-1 make code a game action sends (0xE000 added for an E0h prefix): the grey
// arrows, Space, Enter and Esc, as a PC keyboard sends them. Nothing for window actions.
uint16_t actionKeyCode(Action action);
// True when the game's keyboard handler takes this make code (with or without its
// prefix) for one of its seven keys.
bool isGameKeyCode(uint16_t code);

// Keyboard keys by their place on the keyboard (USB HID usage, as SDL numbers them).
using KeyUsage = uint16_t;
std::optional<KeyUsage> keyFromName(std::string_view name);
// The settings file's name for a key; empty when the key has no name there.
std::string_view keyName(KeyUsage key);

// Gamepad inputs: a button, or one direction of an axis pushed past the threshold.
struct PadInput {
    enum class Kind : uint8_t { Button, AxisNegative, AxisPositive };
    Kind kind = Kind::Button;
    uint8_t index = 0;  // the standard layout's button or axis number
    friend bool operator==(const PadInput&, const PadInput&) = default;
};
// Button numbers of the standard layout (as SDL's game controller numbers them).
inline constexpr uint8_t kPadButtonSouth = 0, kPadButtonBack = 4, kPadButtonStart = 6,
                         kPadButtonUp = 11, kPadButtonDown = 12, kPadButtonLeft = 13,
                         kPadButtonRight = 14, kPadButtonCount = 21;
inline constexpr uint8_t kPadAxisLeftX = 0, kPadAxisLeftY = 1, kPadAxisCount = 6;
std::optional<PadInput> padInputFromName(std::string_view name);
std::string padInputName(PadInput input);

struct Bindings {
    std::array<std::vector<KeyUsage>, kActionCount> keys;
    std::array<std::vector<PadInput>, kActionCount> pad;
    // How far a stick or trigger must go, in 1/32767 of its travel.
    int16_t padThreshold = 16383;

    // The first action bound to a key or pad input, if any.
    std::optional<Action> actionOfKey(KeyUsage key) const;
    std::vector<Action> actionsOfPad(PadInput input) const;
};

// Arrows, keypad 8/2/4/6 and W/A/S/D steer, Space fires, Enter (either) pauses, Esc
// quits, F12 takes a screenshot; the d-pad and left stick steer, the south button fires,
// Start pauses, Back quits.
Bindings defaultBindings();

// A list of names separated by spaces or commas ("none" for an empty list); the fault in
// words when a name is unknown.
std::optional<std::vector<KeyUsage>> parseKeyList(std::string_view text, std::string& fault);
std::optional<std::vector<PadInput>> parsePadList(std::string_view text, std::string& fault);

// The game keys held right now, from every key and pad input bound to them, and what
// the game must be told when that changes. Several keys on one game key count as one:
// the game hears the press with the first and the release with the last.
class HeldActions {
  public:
    // Counts an input going down or up for an action; false when nothing changes.
    bool press(Action action);
    bool release(Action action);
    bool held(Action action) const { return counts_[static_cast<size_t>(action)] > 0; }
    void clear() { counts_ = {}; }
    // The make codes of the held game actions, sorted.
    std::vector<uint16_t> heldCodes() const;

  private:
    std::array<int, kActionCount> counts_{};
};

}  // namespace zk
