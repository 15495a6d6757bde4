/*
 * Translates between the names a player writes and the numbers the input code works with: key
 * usages, gamepad inputs, and actions with the key codes the game reads. A list of names is split
 * into lowercase words, each word is looked up, and the unknown ones are reported with suggestions
 * drawn from the same tables. Table positions double as enum values and input indexes, so their
 * order matters. Apart from the names, a count per action tracks how many inputs hold it down, so
 * that overlapping inputs act as one.
 */
#include "kit/input/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/run/text.h"

namespace zk {

namespace {

// A name's position is the numeric value of its Action, so a change of order here has to be
// matched in the enum.
constexpr std::array<std::string_view, kActionCount> kActionNames = {
    "up", "down", "left", "right", "fire", "pause", "quit", "screenshot", "help", "options"};

// One spelling of a key. Several entries may share a usage, as "return" and "enter" do.
struct NamedKey {
    std::string_view name;
    KeyUsage usage;
};

// USB HID usages of the keys a player may bind; first name of a usage is its own.
constexpr NamedKey kKeys[] = {
    {"return", 40},     {"enter", 40},       {"escape", 41},       {"esc", 41},
    {"backspace", 42},  {"tab", 43},         {"space", 44},        {"minus", 45},
    {"equals", 46},     {"leftbracket", 47}, {"rightbracket", 48}, {"backslash", 49},
    {"semicolon", 51},  {"apostrophe", 52},  {"grave", 53},        {"comma", 54},
    {"period", 55},     {"slash", 56},       {"capslock", 57},     {"printscreen", 70},
    {"scrolllock", 71}, {"pausebreak", 72},  {"insert", 73},       {"home", 74},
    {"pageup", 75},     {"delete", 76},      {"end", 77},          {"pagedown", 78},
    {"right", 79},      {"left", 80},        {"down", 81},         {"up", 82},
    {"numlock", 83},    {"kpdivide", 84},    {"kpmultiply", 85},   {"kpminus", 86},
    {"kpplus", 87},     {"kpenter", 88},     {"kp0", 98},          {"kpperiod", 99},
    {"lctrl", 224},     {"lshift", 225},     {"lalt", 226},        {"lgui", 227},
    {"rctrl", 228},     {"rshift", 229},     {"ralt", 230},        {"rgui", 231},
};
// a-z are 4-29, 1-9 are 30-38 and 0 is 39, F1-F12 are 58-69, keypad 1-9 are 89-97.
constexpr KeyUsage kUsageA = 4, kUsage1 = 30, kUsage0 = 39, kUsageF1 = 58, kUsageKp1 = 89;

// The position here is the index stored in a PadInput; a name inserted midway would shift every
// button after it.
constexpr std::array<std::string_view, kPadButtonCount> kPadButtons = {"a",
                                                                       "b",
                                                                       "x",
                                                                       "y",
                                                                       "back",
                                                                       "guide",
                                                                       "start",
                                                                       "leftstick",
                                                                       "rightstick",
                                                                       "leftshoulder",
                                                                       "rightshoulder",
                                                                       "dpup",
                                                                       "dpdown",
                                                                       "dpleft",
                                                                       "dpright",
                                                                       "misc1",
                                                                       "paddle1",
                                                                       "paddle2",
                                                                       "paddle3",
                                                                       "paddle4",
                                                                       "touchpad"};
// Sticks come first and triggers start at index 4, a boundary the functions below test by number.
constexpr std::array<std::string_view, kPadAxisCount> kPadAxes = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Changes ASCII letters alone, so the result does not depend on the locale and other bytes pass
// through as they are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits on spaces, tabs and commas; "none" alone is the empty list.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',') {
            // Neighbouring separators leave an empty word between them, which is skipped: "Up, W"
            // gives "up" and "w".
            if (!word.empty()) out.push_back(lower(word));
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it to push it out.
    if (!word.empty()) out.push_back(lower(word));
    return out;
}

// Keeps the order of first appearance; a repeated value is dropped.
template <typename T>
void addOnce(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// The action must be one of the enum's real values, since the index is not checked.
std::string_view actionName(Action action) {
    return kActionNames[static_cast<size_t>(action)];
}

std::optional<Action> actionFromName(std::string_view name) {
    const std::string n = lower(name);
    for (size_t i = 0; i < kActionNames.size(); ++i)
        if (n == kActionNames[i]) return static_cast<Action>(i);
    return std::nullopt;
}

// The scan code that stands for an action in the game, with 0xE0 in the high byte for the grey
// arrows. Screenshot, Help and Options have no such code and give 0.
uint16_t actionKeyCode(Action action) {
    switch (action) {
        case Action::Up:
            return 0xE048;
        case Action::Down:
            return 0xE050;
        case Action::Left:
            return 0xE04B;
        case Action::Right:
            return 0xE04D;
        case Action::Fire:
            return 0x0039;
        case Action::Pause:
            return 0x001C;
        case Action::Quit:
            return 0x0001;
        case Action::Screenshot:
        case Action::Help:
        case Action::Options:
            break;
    }
    return 0;
}

bool isGameKeyCode(uint16_t code) {
    // The handler drops the prefix, so a keypad arrow is the grey arrow's twin.
    const uint16_t make = code & 0x7F;
    // The mask takes off bit 7 as well, so a key's release code counts like its press code: 0x48,
    // 0xC8 and 0xE048 all match Up.
    for (size_t i = 0; i < kGameActionCount; ++i)
        if ((actionKeyCode(static_cast<Action>(i)) & 0x7F) == make) return true;
    return false;
}

// Letters, digits, function keys and keypad digits are computed from the start of their usage
// ranges; other names come from kKeys. Case is ignored.
std::optional<KeyUsage> keyFromName(std::string_view name) {
    const std::string n = lower(name);
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<KeyUsage>(kUsageA + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '1' && n[0] <= '9')
        return static_cast<KeyUsage>(kUsage1 + (n[0] - '1'));
    // Zero stands apart because its usage follows that of 9 instead of preceding that of 1.
    if (n == "0") return kUsage0;
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        // atoi stops at the first character that is not a digit, so "f1x" would read as 1; the
        // search for other characters refuses it. The test of n[1] refuses "f01", and the range
        // refuses "f13". A plain "f" was already taken as a letter above.
        const int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12 && n.find_first_not_of("0123456789", 1) == std::string::npos &&
            n[1] != '0')
            return static_cast<KeyUsage>(kUsageF1 + f - 1);
    }
    // "kp0" is not computed here: its usage, 98, comes after that of "kp9", so it sits in the
    // table.
    if (n.size() == 3 && n[0] == 'k' && n[1] == 'p' && n[2] >= '1' && n[2] <= '9')
        return static_cast<KeyUsage>(kUsageKp1 + (n[2] - '1'));
    for (const NamedKey& k : kKeys)
        if (n == k.name) return k.usage;
    return std::nullopt;
}

// The names are built once, on the first call, and live until the program ends, so the returned
// view stays valid. A usage with no name, or one beyond the table, gives an empty view.
std::string_view keyName(KeyUsage key) {
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 26; ++i) t[kUsageA + i] = std::string(1, static_cast<char>('a' + i));
        for (int i = 0; i < 9; ++i) t[kUsage1 + i] = std::string(1, static_cast<char>('1' + i));
        t[kUsage0].assign(1, '0');
        for (int i = 0; i < 12; ++i)
            t[kUsageF1 + i] = std::string(1, 'f').append(std::to_string(i + 1));
        for (int i = 0; i < 9; ++i)
            t[kUsageKp1 + i] = std::string("kp").append(std::to_string(i + 1));
        // Walked backwards so that the first name listed for a usage is written last and stays:
        // usage 40 gets "enter", then "return".
        for (auto it = std::rbegin(kKeys); it != std::rend(kKeys); ++it) t[it->usage] = it->name;
        return t;
    }();
    return key < names.size() ? std::string_view(names[key]) : std::string_view();
}

std::optional<PadInput> padInputFromName(std::string_view name) {
    const std::string n = lower(name);
    for (size_t i = 0; i < kPadButtons.size(); ++i)
        if (n == kPadButtons[i]) return PadInput{PadInput::Kind::Button, static_cast<uint8_t>(i)};
    for (size_t i = 0; i < kPadAxes.size(); ++i) {
        const std::string_view axis = kPadAxes[i];
        // A stick needs its sign, so "leftx" alone is unknown while "lefty-" is axis 1, negative.
        // A trigger may be written with or without "+", and never with "-".
        const bool trigger = i >= 4;  // triggers only go one way
        if (n == std::string(axis) + "+" || (trigger && n == axis))
            return PadInput{PadInput::Kind::AxisPositive, static_cast<uint8_t>(i)};
        if (!trigger && n == std::string(axis) + "-")
            return PadInput{PadInput::Kind::AxisNegative, static_cast<uint8_t>(i)};
    }
    return std::nullopt;
}

// Writes a name that padInputFromName reads back, or an empty string when the index lies outside
// the tables.
std::string padInputName(PadInput input) {
    if (input.kind == PadInput::Kind::Button)
        return input.index < kPadButtons.size() ? std::string(kPadButtons[input.index]) : "";
    if (input.index >= kPadAxes.size()) return "";
    // Triggers are written bare, the shorter of their two accepted spellings.
    if (input.index >= 4) return std::string(kPadAxes[input.index]);
    return std::string(kPadAxes[input.index]) +
           (input.kind == PadInput::Kind::AxisPositive ? "+" : "-");
}

// A key bound to several actions counts for the first of them in enum order.
std::optional<Action> Bindings::actionOfKey(KeyUsage key) const {
    for (size_t i = 0; i < kActionCount; ++i)
        if (std::find(keys[i].begin(), keys[i].end(), key) != keys[i].end())
            return static_cast<Action>(i);
    return std::nullopt;
}

// Unlike a key, one gamepad input can drive several actions at once; they come back in enum order.
std::vector<Action> Bindings::actionsOfPad(PadInput input) const {
    std::vector<Action> out;
    for (size_t i = 0; i < kActionCount; ++i)
        if (std::find(pad[i].begin(), pad[i].end(), input) != pad[i].end())
            out.push_back(static_cast<Action>(i));
    return out;
}

Bindings defaultBindings() {
    Bindings b;
    auto keys = [&](Action a, std::initializer_list<std::string_view> names) {
        // The lookup result is dereferenced unchecked, so each name below must be one keyFromName
        // knows. The same goes for the gamepad names and padInputFromName.
        for (std::string_view n : names) addOnce(b.keys[static_cast<size_t>(a)], *keyFromName(n));
    };
    keys(Action::Up, {"up", "kp8", "w"});
    keys(Action::Down, {"down", "kp2", "s"});
    keys(Action::Left, {"left", "kp4", "a"});
    keys(Action::Right, {"right", "kp6", "d"});
    keys(Action::Fire, {"space"});
    keys(Action::Pause, {"return", "kpenter"});
    keys(Action::Quit, {"escape"});
    keys(Action::Screenshot, {"f12"});
    keys(Action::Help, {"f1"});
    keys(Action::Options, {"f2"});
    auto pad = [&](Action a, std::initializer_list<std::string_view> names) {
        for (std::string_view n : names)
            addOnce(b.pad[static_cast<size_t>(a)], *padInputFromName(n));
    };
    pad(Action::Up, {"dpup", "lefty-"});
    pad(Action::Down, {"dpdown", "lefty+"});
    pad(Action::Left, {"dpleft", "leftx-"});
    pad(Action::Right, {"dpright", "leftx+"});
    pad(Action::Fire, {"a"});
    pad(Action::Pause, {"start"});
    pad(Action::Quit, {"back"});
    return b;
}

namespace {

// Edits (insert, delete, change one letter) that turn a into b.
size_t editDistance(std::string_view a, std::string_view b) {
    // One row of the usual distance table is enough: after i letters of a, row[j] holds the edits
    // that turn them into the first j letters of b. It starts as the cost of inserting j letters
    // into nothing.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            const size_t above = row[j];
            // The cheapest of deleting a letter of a, inserting a letter of b, or pairing the two
            // letters, which is free when they are equal. "spce" comes to "space" at a cost of 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known names a mistyped one most likely meant: those that hold it whole ("ctrl" in
// "lctrl" and "rctrl") or that it holds ("space" in "spacebar"), else those one or two
// edits away, nearest first; at most four.
std::vector<std::string> nearestNames(const std::string& name,
                                      const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const std::string& k : known) {
        // The length limits keep hints meaningful: a single letter occurs in a great many names,
        // and short names such as "a" or "up" occur inside many longer words.
        const bool holds = name.size() >= 2 && k.find(name) != std::string::npos;
        const bool held = k.size() >= 3 && name.find(k) != std::string::npos;
        if (k != name && (holds || held)) out.push_back(k);
    }
    // Two edits are tried only when no name lies at one. "spcae" has none at one, so it reaches
    // "space" at two, since swapping neighbours counts as two changes.
    if (out.empty()) {
        // Names whose lengths differ by more than two are more than two edits apart; a
        // name of a million letters is not compared letter by letter with every one.
        for (size_t d = 1; d <= 2 && out.empty(); ++d)
            for (const std::string& k : known)
                if (std::max(name.size(), k.size()) - std::min(name.size(), k.size()) <= d &&
                    editDistance(name, k) == d)
                    out.push_back(k);
    }
    if (out.size() > 4) out.resize(4);
    return out;
}

// Every name a list may hold, for the hints.
std::vector<std::string> allKeyNames() {
    // Has to follow keyFromName: a computed name missing here would still be accepted, but never
    // suggested.
    std::vector<std::string> names;
    for (const NamedKey& k : kKeys) names.emplace_back(k.name);
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f) names.push_back("f" + std::to_string(f));
    for (int k = 1; k <= 9; ++k) names.push_back("kp" + std::to_string(k));
    return names;
}

std::vector<std::string> allPadNames() {
    std::vector<std::string> names;
    for (std::string_view b : kPadButtons) names.emplace_back(b);
    // Sticks are listed with both signs, so a bare "leftx" is answered with "leftx+" or "leftx-".
    // Triggers need only the one entry.
    for (size_t i = 0; i < kPadAxes.size(); ++i) {
        names.push_back(std::string(kPadAxes[i]) + "+");
        if (i < 4) names.push_back(std::string(kPadAxes[i]) + "-");
    }
    return names;
}

// Takes the names it knows and says which it did not, each with the names it is
// nearest to: one mistyped name costs only itself, not the whole list. Nothing when no
// name was known (the binding then stays as it was).
template <typename T, typename Lookup>
std::optional<std::vector<T>> parseList(std::string_view text, std::string& fault, const char* what,
                                        const char* none, Lookup lookup,
                                        const std::vector<std::string>& known) {
    const std::vector<std::string> names = words(text);
    std::vector<T> out;
    // The fault may be filled even when a list is returned, if some names were known and others
    // not, so a caller has to look at both.
    fault.clear();
    // An empty list is a valid answer that unbinds the action, unlike nullopt. Beside other names,
    // "none" is looked up like them and reported as unknown.
    if (names.size() == 1 && names[0] == "none") return out;
    if (names.empty()) {
        fault = none;
        return std::nullopt;
    }
    // A line of a thousand unknown names is told in a few of them and a count.
    constexpr size_t kNamedUnknowns = 4;
    size_t unknowns = 0;
    for (const std::string& n : names) {
        if (std::optional<T> item = lookup(n)) {
            // Two spellings of one key collapse here: "enter, return" gives a single usage 40.
            addOnce(out, *item);
            continue;
        }
        // Further unknown names are only counted, which also spares the search for their nearest
        // names. Known names after them are still taken.
        if (++unknowns > kNamedUnknowns) continue;
        if (!fault.empty()) fault += "; ";
        fault += std::string("unknown ") + what + " \"" + text::printable(n) + "\"";
        const std::vector<std::string> near = nearestNames(text::lower(n), known);
        if (!near.empty()) {
            fault += " (did you mean";
            // Joins the suggestions as in "a, b or c"; with two of them it is "a or b".
            for (size_t i = 0; i < near.size(); ++i)
                fault += (i == 0 ? " " : i + 1 == near.size() ? " or " : ", ") + near[i];
            fault += "?)";
        }
    }
    // Six unknown keys give four named ones and then "2 more unknown keys".
    if (unknowns > kNamedUnknowns)
        fault += "; " + std::to_string(unknowns - kNamedUnknowns) + " more unknown " + what +
                 (unknowns - kNamedUnknowns == 1 ? "" : "s");
    // By now the fault names at least one unknown, since an empty list of words and a lone "none"
    // have returned above.
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<KeyUsage>> parseKeyList(std::string_view text, std::string& fault) {
    return parseList<KeyUsage>(text, fault, "key",
                               "no keys given (write \"none\" to leave it unbound)", keyFromName,
                               allKeyNames());
}

std::optional<std::vector<PadInput>> parsePadList(std::string_view text, std::string& fault) {
    return parseList<PadInput>(text, fault, "gamepad input",
                               "no gamepad inputs given (write \"none\" to leave it unbound)",
                               padInputFromName, allPadNames());
}

// True only when the count goes from 0 to 1, so a second input bound to the same action does not
// press it again.
bool HeldActions::press(Action action) {
    return ++counts_[static_cast<size_t>(action)] == 1;
}

bool HeldActions::release(Action action) {
    int& n = counts_[static_cast<size_t>(action)];
    // A release with no press behind it is ignored; a count below zero would keep the next press
    // from being reported.
    if (n == 0) return false;
    // With "w" and "up" both held, letting go of one takes the count from 2 to 1 and the action
    // stays down; only the last release returns true.
    return --n == 0;
}

std::vector<uint16_t> HeldActions::heldCodes() const {
    std::vector<uint16_t> codes;
    // An action held by several inputs still gives its code once, and actions past
    // kGameActionCount are left out.
    for (size_t i = 0; i < kGameActionCount; ++i)
        if (counts_[i] > 0) codes.push_back(actionKeyCode(static_cast<Action>(i)));
    // Ascending codes make equal sets of held actions compare equal as lists.
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace zk
