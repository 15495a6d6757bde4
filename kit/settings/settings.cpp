/*
 * Turns settings text and environment variables into one Settings value, and puts chosen settings
 * back into file text. loadSettings starts from the defaults, lays the file over them with
 * parseSettings and then the environment with applyEnvironment, so the later source wins. Both
 * look values up in the table of fields(), whose entries check and store one setting each; key and
 * pad bindings go through takeBinding instead. A refused value becomes a warning and the earlier
 * one stays. The other way round, optionLines spells settings out as lines and withSettings works
 * them into the existing text.
 */
#include "kit/settings/settings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_read.h"
#include "kit/run/text.h"

namespace zk {

namespace {

// Carriage returns go too, so a line ending in "\r\n" reads like one ending in "\n". The result is
// a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only A to Z change, whatever the locale; the bytes of UTF-8 letters beyond ASCII pass through
// untouched.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes s only when all of it is one number in range. from_chars skips no blanks and takes no plus
// sign, so " 35" and "+35" are refused; "35x" leaves a rest and is refused, and a number too large
// for int sets ec.
std::optional<int> wholeNumber(std::string_view s, int lowest, int highest) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<bool> yesOrNo(std::string_view s) {
    const std::string v = lower(s);
    if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
    if (v == "no" || v == "false" || v == "off" || v == "0") return false;
    return std::nullopt;
}

// One setting that the file and the environment both give: its name in each, and how
// a text value is taken (the fault in words when it cannot be).
struct Field {
    std::string_view section;
    std::string_view key;
    const char* variable;  // nullptr when only the file gives it
    std::string_view expected;
    // Must store nothing when it returns false: the callers only warn then, and count on the
    // earlier value still being there.
    std::function<bool(std::string_view, Settings&)> take;
};

// Built on the first call and shared afterwards. Each pair of section and key stands here once.
// optionLines and defaultSettingsText have lists of their own, so a setting added here does not
// appear in them by itself.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        {"game", "fps", "ZANDORK_FPS", "a whole number from 0 (unpaced) to 1000",
         [](std::string_view v, Settings& s) {
             auto n = wholeNumber(v, 0, 1000);
             if (n) s.fps = *n;
             return n.has_value();
         }},
        {"game", "pace", "ZANDORK_PACE", "exact or display",
         [](std::string_view v, Settings& s) {
             const std::string p = lower(v);
             if (p != "exact" && p != "display") return false;
             s.displayLocked = p == "display";
             return true;
         }},
        {"game", "pace-report", "ZANDORK_PACE_REPORT", "yes or no",
         [](std::string_view v, Settings& s) {
             auto b = yesOrNo(v);
             if (b) s.paceReport = *b;
             return b.has_value();
         }},
        {"game", "sound", nullptr, "0 silent, 1 effects, 2 music or 3 both",
         [](std::string_view v, Settings& s) {
             auto n = wholeNumber(v, 0, 3);
             if (n) s.sound = *n;
             return n.has_value();
         }},
        {"game", "adapter", "ZANDORK_ADAPTER", "vga or ega",
         [](std::string_view v, Settings& s) {
             const std::string a = lower(v);
             if (a != "vga" && a != "ega") return false;
             s.ega = a == "ega";
             return true;
         }},
        {"game", "data", "ZANDORK_DATA", "a directory",
         [](std::string_view v, Settings& s) {
             // Only emptiness is refused here; whether the directory exists is not looked at. The
             // text is copied because v points into a buffer that loadSettings drops after
             // parsing.
             if (v.empty()) return false;
             s.data = std::string(v);
             return true;
         }},
        {"window", "scale", "ZANDORK_SCALE", "a whole number from 1 to 16",
         [](std::string_view v, Settings& s) {
             auto n = wholeNumber(v, 1, 16);
             if (n) s.scale = *n;
             return n.has_value();
         }},
        {"window", "fullscreen", "ZANDORK_FULLSCREEN", "yes or no",
         [](std::string_view v, Settings& s) {
             auto b = yesOrNo(v);
             if (b) s.fullscreen = *b;
             return b.has_value();
         }},
        {"window", "scaling", "ZANDORK_SCALING", "sharp, whole or stretch",
         [](std::string_view v, Settings& s) {
             const std::string m = lower(v);
             if (m == "sharp")
                 s.scaling = Scaling::Sharp;
             else if (m == "whole")
                 s.scaling = Scaling::Whole;
             else if (m == "stretch")
                 s.scaling = Scaling::Stretch;
             else
                 return false;
             return true;
         }},
        {"window", "aspect", "ZANDORK_ASPECT", "4:3 or square",
         [](std::string_view v, Settings& s) {
             const std::string m = lower(v);
             if (m == "4:3")
                 s.aspect = Aspect::Monitor;
             else if (m == "square")
                 s.aspect = Aspect::Square;
             else
                 return false;
             return true;
         }},
        {"window", "renderer", "ZANDORK_RENDERER", "auto, gpu or cpu",
         [](std::string_view v, Settings& s) {
             const std::string m = lower(v);
             if (m == "auto")
                 s.renderer = Renderer::Auto;
             else if (m == "gpu")
                 s.renderer = Renderer::Gpu;
             else if (m == "cpu")
                 s.renderer = Renderer::Cpu;
             else
                 return false;
             return true;
         }},
        {"game", "volume", nullptr, "a percentage from 0 to 100",
         [](std::string_view v, Settings& s) {
             auto n = wholeNumber(v, 0, 100);
             if (n) s.volume = *n;
             return n.has_value();
         }},
        {"window", "hints", nullptr, "yes or no",
         [](std::string_view v, Settings& s) {
             auto b = yesOrNo(v);
             if (b) s.hints = *b;
             return b.has_value();
         }},
        {"window", "freeze-when-unfocused", nullptr, "yes or no",
         [](std::string_view v, Settings& s) {
             auto b = yesOrNo(v);
             if (b) s.freezeUnfocused = *b;
             return b.has_value();
         }},
        {"gamepad", "threshold", nullptr, "a percentage of the stick's travel, 5 to 95",
         [](std::string_view v, Settings& s) {
             auto n = wholeNumber(v, 5, 95);
             // Percent becomes a share of 32767, rounded down: 50 gives 1638350 / 100 = 16383. The
             // range 5 to 95 keeps the result between 1638 and 31128, which fits int16_t.
             if (n) s.bindings.padThreshold = static_cast<int16_t>(*n * 32767 / 100);
             return n.has_value();
         }},
    };
    return table;
}

// A line of the [keys] or [gamepad] section; the fault in words, or nothing.
std::optional<std::string> takeBinding(std::string_view section, std::string_view key,
                                       std::string_view value, Settings& settings) {
    std::optional<Action> action = actionFromName(key);
    const bool pad = section == "gamepad";
    // Actions numbered from kGameActionCount on can be bound to keys but not to the pad, so this
    // test has to come before the number is used as an index into bindings.pad.
    if (!action || (pad && static_cast<size_t>(*action) >= kGameActionCount)) {
        return "unknown " + std::string(pad ? "gamepad" : "key") + " binding \"" +
               text::printable(key) + "\" (known: up down left right fire pause quit" +
               (pad ? "" : " screenshot help options") + (pad ? " threshold" : "") +
               "); line ignored";
    }
    std::string fault;
    const auto index = static_cast<size_t>(*action);
    if (pad) {
        // A list that parses replaces the action's whole binding instead of adding to it; without
        // one the old binding stays. Keys below work the same way.
        auto inputs = parsePadList(value, fault);
        if (!inputs) return fault + "; line ignored";
        settings.bindings.pad[index] = std::move(*inputs);
    } else {
        auto keys = parseKeyList(value, fault);
        if (!keys) return fault + "; line ignored";
        settings.bindings.keys[index] = std::move(*keys);
    }
    // Some names were not known: the others are taken all the same.
    if (!fault.empty()) return fault + "; the others are taken";
    return std::nullopt;
}

}  // namespace

// Goes through text once, giving each line that matches an entry of lines its new value and
// copying the others. Entries that found no line are then inserted under their heading, or in a
// new section at the end. Section and name in lines must be lower case, since only the file's side
// is lowered before comparing.
std::string withSettings(std::string_view text, const std::vector<SettingLine>& lines) {
    std::vector<bool> done(lines.size(), false);
    std::string out;
    std::string section;
    // Where the lines of each section not found in it are added: under its heading.
    std::vector<std::pair<std::string, size_t>> sectionEnds;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            section = lower(t.substr(1, t.size() - 2));
            out += std::string(raw) + "\n";
            // The offset of the byte after the heading line. It stays right while out only grows
            // at its end; the insertions further down have to move it.
            sectionEnds.emplace_back(section, out.size());
            continue;
        }
        const size_t eq = t.find('=');
        bool replaced = false;
        // A setting that is commented out does not count as present: "# sound = 1" stays, and a
        // new sound line is added under [game]. An empty t has no '=', so front() is not reached
        // for it.
        if (eq != std::string_view::npos && t.front() != '#') {
            const std::string name = lower(trim(t.substr(0, eq)));
            for (size_t i = 0; i < lines.size() && !replaced; ++i) {
                if (done[i] || lines[i].section != section || lines[i].name != name) continue;
                // The value changes; the comment after it stays where it was.
                std::string line = lines[i].name + " = " + lines[i].value;
                const size_t hash = raw.find('#');
                if (hash != std::string_view::npos) {
                    // The comment keeps its column if the new value leaves room, else one blank
                    // goes before it. With '#' at column 22, "volume = 5" has 10 characters and
                    // gets 12 blanks; a line of 30 characters moves the comment to column 31.
                    const size_t column = std::max(hash, line.size() + 1);
                    line += std::string(column - line.size(), ' ') + std::string(raw.substr(hash));
                }
                out += line + "\n";
                done[i] = true;
                replaced = true;
            }
        }
        // A last line without a line break gains one here, so what is added later starts on its
        // own line.
        if (!replaced) out += std::string(raw) + "\n";
    }
    std::string tail;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (done[i]) continue;
        const std::string line = lines[i].name + " = " + lines[i].value + "\n";
        auto it = std::find_if(sectionEnds.begin(), sectionEnds.end(),
                               [&](const auto& e) { return e.first == lines[i].section; });
        if (it != sectionEnds.end()) {
            out.insert(it->second, line);
            // A copy, because the loop moves it->second as well. With [game] ending at 7,
            // inserting the 10 bytes of "sound = 3" and its line break moves that offset to 17, so
            // the next entry for [game] lands after this one, and the offsets of later headings
            // stay right.
            const size_t at = it->second;
            for (auto& e : sectionEnds)
                if (e.second >= at) e.second += line.size();
            continue;
        }
        // Sets the new section apart by a blank line unless out is empty or already ends in one.
        // The min keeps the start of substr from wrapping when out is a single byte.
        if (!out.empty() && out.substr(out.size() - std::min<size_t>(2, out.size())) != "\n\n")
            out += "\n";
        out += "[" + lines[i].section + "]\n";
        // Listed so that further entries of this section find it instead of opening a second
        // heading. The offset is then set past the line just written, which keeps the entries in
        // order.
        sectionEnds.emplace_back(lines[i].section, out.size());
        out += line;
        sectionEnds.back().second = out.size();
    }
    return out;
}

// Empty text with sound 3 becomes "[game]" and "sound = 3", each on its own line.
std::string withSoundSetting(std::string_view text, int sound) {
    return withSettings(text, {{"game", "sound", std::to_string(sound)}});
}

// Spells each value in words that the table in fields() accepts. The lines for fps, pace,
// pace-report, data, sound and the gamepad threshold are not among these, so withSettings leaves
// them as the player has them.
std::vector<SettingLine> optionLines(const Settings& s) {
    // Indexed by the enum's value: the words must stand in the order of Scaling and, below, of
    // Renderer, and a value added to either needs its word here or the index runs past the end.
    const char* scaling[] = {"sharp", "whole", "stretch"};
    const char* renderer[] = {"auto", "gpu", "cpu"};
    std::vector<SettingLine> lines = {
        {"game", "adapter", s.ega ? "ega" : "vga"},
        {"game", "volume", std::to_string(s.volume)},
        {"window", "scale", std::to_string(s.scale)},
        {"window", "fullscreen", s.fullscreen ? "yes" : "no"},
        {"window", "scaling", scaling[static_cast<int>(s.scaling)]},
        {"window", "aspect", s.aspect == Aspect::Monitor ? "4:3" : "square"},
        {"window", "renderer", renderer[static_cast<int>(s.renderer)]},
        {"window", "hints", s.hints ? "yes" : "no"},
        {"window", "freeze-when-unfocused", s.freezeUnfocused ? "yes" : "no"},
    };
    for (size_t i = 0; i < kActionCount; ++i) {
        std::string keys;
        for (KeyUsage k : s.bindings.keys[i])
            keys += (keys.empty() ? "" : " ") + std::string(keyName(k));
        // An action without keys still gets a line; if it had none, its default keys would be back
        // at the next start.
        lines.push_back({"keys", std::string(actionName(static_cast<Action>(i))),
                         keys.empty() ? "none" : keys});
    }
    for (size_t i = 0; i < kGameActionCount; ++i) {
        std::string pads;
        for (PadInput p : s.bindings.pad[i])
            pads += (pads.empty() ? "" : " ") + std::string(padInputName(p));
        lines.push_back({"gamepad", std::string(actionName(static_cast<Action>(i))),
                         pads.empty() ? "none" : pads});
    }
    return lines;
}

std::optional<bool> yesNo(std::string_view value) {
    return yesOrNo(value);
}

// Lays text over what settings already holds: a setting not named keeps its value, and of two
// lines for the same setting the later wins. A bad line costs a warning and reading goes on; name
// serves only for those warnings.
void parseSettings(std::string_view text, const std::string& name, Settings& settings,
                   std::vector<std::string>& warnings) {
    std::string section;
    int lineNumber = 0;
    // Editors on some systems start a file with a byte-order mark; it is no part of
    // the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        auto say = [&](const std::string& message) {
            warnings.push_back(text::printable(name, text::kShownNameBytes) + ":" +
                               std::to_string(lineNumber) + ": " + message);
        };
        // For lines of which nothing is taken. Faults from takeBinding go through say, because
        // they bring their own ending and part of such a line may have been taken.
        auto warn = [&](const std::string& fault) { say(fault + "; line ignored"); };

        // Cut before the trim, so the blanks ahead of a comment go too: "fps = 35     # x" becomes
        // "fps = 35". Either sign starts a comment wherever it stands, so no value can hold one.
        if (size_t hash = line.find_first_of("#;"); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        // A '[' in front and a ']' at the back make at least two characters, so size() - 2 cannot
        // wrap. A heading without its closing bracket gets an empty name and is reported as
        // unknown.
        if (line.front() == '[') {
            const std::string s =
                line.back() == ']' ? lower(trim(line.substr(1, line.size() - 2))) : std::string();
            if (s != "game" && s != "window" && s != "keys" && s != "gamepad") {
                warn("unknown section " + text::printable(line) +
                     " (known: [game] [window] [keys] [gamepad])");
                section.assign(1, '?');  // its lines are reported one by one, not taken
            } else {
                section = s;
            }
            continue;
        }
        // The first '=' divides the line, so a value may hold more of them: "data = /a=b" gives
        // "/a=b".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            warn("expected \"name = value\"");
            continue;
        }
        const std::string key = lower(trim(line.substr(0, eq)));
        const std::string_view value = trim(line.substr(eq + 1));
        // The section is empty until the first heading. After an unknown heading it is "?", so the
        // lines there do not fall into the section before it.
        if (section.empty() || section == "?") {
            warn("\"" + text::printable(key) + "\" is outside a known section");
            continue;
        }
        // The threshold is the one gamepad line that holds a number, and the table has it; the
        // others name an action.
        if (section == "keys" || (section == "gamepad" && key != "threshold")) {
            if (auto fault = takeBinding(section, key, value, settings)) say(*fault);
            continue;
        }
        bool known = false;
        for (const Field& f : fields()) {
            if (f.section != section || f.key != key) continue;
            known = true;
            if (!f.take(value, settings))
                warn("bad value \"" + text::printable(value) + "\" for " + key + " (expected " +
                     std::string(f.expected) + ")");
        }
        if (!known) warn("unknown setting \"" + text::printable(key) + "\" in [" + section + "]");
    }
}

// Has to run after the file is parsed for the environment to win. A variable that is set but empty
// counts as unset. Values are not trimmed here, so " 35" in ZANDORK_FPS is refused and the file's
// number stays. Without naming, the warning shows NAME=value.
void applyEnvironment(const EnvLookup& env, Settings& settings, std::vector<std::string>& warnings,
                      const EnvNaming& naming) {
    for (const Field& f : fields()) {
        if (!f.variable) continue;
        const char* value = env(f.variable);
        if (!value || !*value) continue;
        if (!f.take(value, settings)) {
            const std::string shown = text::printable(value);
            warnings.push_back("ignoring " +
                               (naming ? naming(f.variable, shown) : f.variable + ("=" + shown)) +
                               " (expected " + std::string(f.expected) + ")");
        }
    }
}

// A relative XDG_CONFIG_HOME is passed over as if unset, and HOME decides. When neither serves,
// the path is empty: loadSettings then reads no file and keepSettingLines writes none.
std::string settingsPath(const EnvLookup& env) {
    const char* config = env("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/zandork/settings.ini";
    const char* home = env("HOME");
    if (home && *home) return std::string(home) + "/.config/zandork/settings.ini";
    return {};
}

Settings loadSettings(const EnvLookup& env, std::vector<std::string>& warnings) {
    Settings settings;
    const std::string path = settingsPath(env);
    if (!path.empty()) {
        // A settings file is a few hundred bytes; a FIFO or a device in its place would
        // hang the window or grow without end.
        constexpr size_t kLargestSettings = 1u << 20;
        // A missing file is the normal case before anything was kept and gives no warning; other
        // failures do. The environment is applied in each case.
        FileRead r = readFile(path, kLargestSettings);
        if (r.ok())
            parseSettings(std::string(r.bytes.begin(), r.bytes.end()), path, settings, warnings);
        else if (r.status != FileRead::Status::Missing)
            warnings.push_back(text::printable(path, text::kShownNameBytes) + ": " + r.fault +
                               "; using the defaults");
    }
    applyEnvironment(env, settings, warnings);
    return settings;
}

// The values in the text are typed out by hand, the threshold at the end included, while the
// bindings come from a default Settings. A default changed there has to be changed here too.
std::string defaultSettingsText() {
    const Settings d;
    std::string t =
        "# Settings of the zandork window. The environment variables named beside a setting\n"
        "# win over this file. A bad line is reported and skipped.\n"
        "\n[game]\n"
        "fps = 35              # ZANDORK_FPS: page flips per second, 0 as fast as it goes\n"
        "pace = exact          # ZANDORK_PACE: exact (35 fps), or display: whole refreshes\n"
        "                      # of the monitor nearest 35 fps, shown with vsync\n"
        "pace-report = no      # ZANDORK_PACE_REPORT: at the end, how long pages were shown\n"
        "adapter = vga         # ZANDORK_ADAPTER: vga, or ega for the old card's look\n"
        "# data = /some/dir    # ZANDORK_DATA: where the game's files are\n"
        "volume = 100          # the speaker's loudness in percent\n"
        "# sound = 1           # 0 silent, 1 effects, 2 music, 3 both: kept here when\n"
        "                      # changed in the pause panel\n"
        "\n[window]\n"
        "scale = 3             # ZANDORK_SCALE: window size in multiples of 320 x 240\n"
        "fullscreen = no       # ZANDORK_FULLSCREEN (Alt+Enter switches at any time)\n"
        "scaling = sharp       # ZANDORK_SCALING: sharp, whole (pixels only), stretch\n"
        "aspect = 4:3          # ZANDORK_ASPECT: 4:3 like the old monitor, or square\n"
        "renderer = auto       # ZANDORK_RENDERER: auto, gpu or cpu\n"
        "freeze-when-unfocused = yes\n"
        "hints = yes           # the keys on the title, notices over the picture\n"
        "\n[keys]                # key names: a-z 0-9 f1-f12 up down left right space\n"
        "                      # return escape tab lctrl rctrl lalt lshift kp0-kp9 ...\n";
    for (size_t i = 0; i < kActionCount; ++i) {
        t += std::string(actionName(static_cast<Action>(i))) + " =";
        for (KeyUsage k : d.bindings.keys[i]) t.append(" ").append(keyName(k));
        t += "\n";
    }
    t += "\n[gamepad]             # a b x y back start dpup ... leftx- leftx+ lefty- ...\n";
    for (size_t i = 0; i < kGameActionCount; ++i) {
        t += std::string(actionName(static_cast<Action>(i))) + " =";
        for (PadInput p : d.bindings.pad[i]) t.append(" ").append(padInputName(p));
        t += "\n";
    }
    t += "threshold = 50        # how far a stick must go, in percent\n";
    return t;
}

// An empty result means the bytes may be settings. Text saved as UTF-16 is refused as well, since
// its ASCII characters each carry a zero byte.
std::string notSettingsText(const std::vector<uint8_t>& bytes) {
    if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end())
        return "holds NUL bytes, so it is no settings text; it is left as it is";
    return {};
}

}  // namespace zk
