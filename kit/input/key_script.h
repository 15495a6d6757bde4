#pragma once
// Key scripts: the keys held from given moments on, a line each ("FLIP[+MS] KEYS"), as
// the headless runner plays them and the window records them; and the scan codes that
// take the keyboard from one set of held keys to the next.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A key as the keyboard sends it: the set-1 make code, with 0xE000 added for the keys
// that come with an E0h prefix (the grey arrows).
using KeyCode = uint16_t;
inline constexpr KeyCode kExtendedKey = 0xE000;

// What happens at a moment of the script.
enum class ScriptAction : uint8_t {
    Keys,       // from then on exactly `keys` are held
    End,        // the game is asked to end the regular way (a window closed, a signal)
    ForcedEnd,  // the game did not end when asked, and was stopped with exit code 130
};

struct ScriptEvent {
    int flip = 0;               // 0 is the start of the run, before the first flip
    int64_t afterMs = 0;        // milliseconds of emulated time after that flip
    std::vector<KeyCode> keys;  // sorted, no repeats; empty for an end
    int line = 0;
    ScriptAction action = ScriptAction::Keys;
};

// Parses a whole script. Lines read "FLIP[+MS] KEYS" with KEYS being "none" or names
// joined by '+': up down left right fire pause quit, or key:HEX for a raw make code
// (two hex digits, or four starting E0 for a prefixed key); '#' starts a comment.
// "#! end FLIP[+MS]" (with " forced" after it for a forced end) says when the window's
// game was ended from outside; the keys after it are those the window held while the
// game was on its way out. The other "#!" lines are the header (parseScriptHeader): they
// stand above the first key line, each once. A byte-order mark at the start is skipped.
// Moments must not go back in time from one line to the next. On a bad line returns
// nothing and sets error to "NAME:LINE: fault".
std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view text,
                                                       const std::string& name,
                                                       std::string* error = nullptr);
std::optional<std::vector<ScriptEvent>> loadKeyScript(const std::string& path,
                                                      std::string* error = nullptr);
// One "#! NAME VALUE" line of a script's header, where a window's recording says how
// it was played; both views into the script's text.
struct ScriptHeaderLine {
    std::string_view name;
    std::string_view value;  // blanks trimmed; empty when there is none
    int line = 0;
};
// The header of a script: its "#!" lines above the first key line, "#! end" left out
// (it is the script's), names not judged. Nothing, with error set to "NAME:LINE: fault",
// when one is given twice.
std::optional<std::vector<ScriptHeaderLine>> parseScriptHeader(std::string_view text,
                                                               const std::string& name,
                                                               std::string* error);

// A key script's text, read once (it may come through a pipe); nothing with error set
// to "PATH: fault" when it cannot be read.
std::optional<std::string> readKeyScriptText(const std::string& path, std::string* error);
// A window's recording of an hour's play is far smaller; anything larger is refused.
inline constexpr size_t kLargestKeyScript = 64u << 20;

// The scan codes that take the keyboard from holding `from` to holding `to`: breaks of
// the keys let go, then makes of the keys pressed, each with its E0h prefix if it has one.
std::vector<uint8_t> scanCodesForChange(const std::vector<KeyCode>& from,
                                        const std::vector<KeyCode>& to);

}  // namespace zk
