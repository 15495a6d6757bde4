/*
 * Turns the text of a key script into events in time order and works out the scan codes between
 * two sets of held keys. parseKeyScript reads on through the keys while parseScriptHeader stops
 * where they begin, but both take their lines from Lines, cut directives with splitDirective and
 * put them to HeaderRule. The helpers that parse a line, a moment or an end return the fault in
 * words, so a value there means failure. The two outer functions add the name and line number and
 * give up at the first fault. Views passed around point into the script's text, which has to
 * outlive them.
 */
#include "kit/input/key_script.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "files/file_read.h"
#include "kit/run/text.h"

namespace zk {

using text::isDigits;
using text::isHex;
using text::lower;
using text::parseNumber;
using text::trim;

namespace {

struct NamedKey {
    std::string_view name;
    KeyCode code;
};

// The keys the game reads, as a real keyboard sends them: the arrows from the grey
// block, so each comes with its E0h prefix.
constexpr NamedKey kNamedKeys[] = {
    {"up", kExtendedKey | 0x48},
    {"down", kExtendedKey | 0x50},
    {"left", kExtendedKey | 0x4B},
    {"right", kExtendedKey | 0x4D},
    {"fire", 0x39},
    {"pause", 0x1C},
    {"quit", 0x01},
};

// One key name; the fault in words when it is not one.
std::optional<KeyCode> parseKeyName(std::string_view word, std::string& fault) {
    const std::string name = lower(word);
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) return key.code;
    }
    if (name.rfind("key:", 0) == 0) {
        std::string_view hex = std::string_view(name).substr(4);
        unsigned value = 0;
        bool extended = false;
        // Four digits are taken only with a leading E0, which becomes the flag: "key:E048" leaves
        // 48 and gives 0xE048, the same code as "up". Other four-digit values keep their length
        // and fail the two-digit test below.
        if (hex.size() == 4 && hex.substr(0, 2) == "e0") {
            extended = true;
            hex.remove_prefix(2);
        }
        // Zero and values from 0x80 up are refused: appendScanCode uses the top bit of the byte to
        // mark a release, so a make code has to fit in seven bits.
        if (hex.size() == 2 && isHex(hex) && parseNumber(hex, value, 16) && value >= 0x01 &&
            value <= 0x7F) {
            return static_cast<KeyCode>((extended ? kExtendedKey : 0) | value);
        }
        fault = "\"" + text::printable(word) +
                "\" is not a make code (want key:01 to key:7F, or key:E001 to key:E07F)";
        return std::nullopt;
    }
    // parseLine takes a lone "none" before it splits the names, so the word gets here only as part
    // of a list such as "up+none".
    if (name == "none") {
        fault = "\"none\" cannot be held together with other keys";
    } else {
        fault = "unknown key \"" + text::printable(word) +
                "\" (known: up down left right fire pause quit none key:HEX)";
    }
    return std::nullopt;
}

// "FLIP[+MS]" into the event; the fault in words when it is not a moment.
std::optional<std::string> parseMoment(std::string_view moment, ScriptEvent& e) {
    std::string_view flipText = moment, msText;
    if (size_t plus = moment.find('+'); plus != std::string_view::npos) {
        flipText = moment.substr(0, plus);
        msText = moment.substr(plus + 1);
        if (!isDigits(msText) || !parseNumber(msText, e.afterMs) || e.afterMs > 1'000'000'000) {
            return "bad milliseconds \"" + text::printable(msText) + "\" after the flip number";
        }
    }
    if (!isDigits(flipText) || !parseNumber(flipText, e.flip) || e.flip > 100'000'000) {
        return "bad flip number \"" + text::printable(flipText) + "\"";
    }
    return std::nullopt;
}

// A "#! NAME VALUE" line cut into its name and its value.
struct Directive {
    std::string_view name;
    std::string_view value;
};

// The line has to begin with "#!", which is dropped unchecked. "#! fps 35" and "#!fps 35" both
// give the name fps and the value 35; a name alone gets an empty value.
Directive splitDirective(std::string_view line) {
    line = trim(line.substr(2));
    const size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) return {line, {}};
    return {line.substr(0, gap), trim(line.substr(gap))};
}

// "#! end"'s value: the moment the window ended the game; the fault in words when it is
// not one.
std::optional<std::string> parseEnd(std::string_view rest, std::optional<ScriptEvent>& event) {
    const size_t space = rest.find_first_of(" \t");
    const std::string_view moment = rest.substr(0, space);
    const std::string_view how =
        space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
    if (moment.empty())
        return "\"#! end\" wants the moment the game was ended, as in \"#! end 45+12\"";
    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;
    // The word is compared as written, so "Forced" is a fault, unlike key names, where case does
    // not count.
    if (how == "forced")
        e.action = ScriptAction::ForcedEnd;
    else if (how.empty())
        e.action = ScriptAction::End;
    else
        return "\"#! end\" takes a moment and optionally \"forced\", not \"" +
               text::printable(how) + "\"";
    event = std::move(e);
    return std::nullopt;
}

// The fault in words, or nothing when the line holds an event, a header line (set in
// `header`) or only a comment.
std::optional<std::string> parseLine(std::string_view text, std::optional<ScriptEvent>& event,
                                     std::optional<Directive>& header) {
    event.reset();
    header.reset();
    text = trim(text);
    // This test has to come before the comment is cut off below, or the directives would vanish as
    // comments.
    if (text.substr(0, 2) == "#!") {
        const Directive d = splitDirective(text);
        // An end is an event with a moment, not a header line, so it bypasses HeaderRule and may
        // stand below the keys.
        if (d.name == "end") return parseEnd(d.value, event);
        header = d;
        return std::nullopt;
    }
    if (size_t hash = text.find('#'); hash != std::string_view::npos)
        text = trim(text.substr(0, hash));
    if (text.empty()) return std::nullopt;

    size_t gap = text.find_first_of(" \t");
    if (gap == std::string_view::npos)
        return "expected a flip number and keys, as in \"120 up+fire\"";
    std::string_view moment = text.substr(0, gap);
    std::string_view keys = trim(text.substr(gap));
    if (keys.find_first_of(" \t") != std::string_view::npos) {
        return "keys are joined by '+', without spaces";
    }

    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;

    if (lower(keys) != "none") {
        size_t pos = 0;
        for (;;) {
            size_t plus = keys.find('+', pos);
            std::string_view word =
                keys.substr(pos, plus == std::string_view::npos ? keys.npos : plus - pos);
            // A '+' at either end or two in a row gives an empty word: for "up+" the second pass
            // starts at the end of the text.
            if (word.empty()) return "empty key name in \"" + text::printable(keys) + "\"";
            std::string fault;
            std::optional<KeyCode> code = parseKeyName(word, fault);
            if (!code) return fault;
            e.keys.push_back(*code);
            if (plus == std::string_view::npos) break;
            pos = plus + 1;
        }
        // Order and uniqueness are what ScriptEvent promises: "up+fire+fire" becomes 0x39, 0xE048.
        // With a repeat left in, scanCodesForChange would send the same make code twice.
        std::sort(e.keys.begin(), e.keys.end());
        e.keys.erase(std::unique(e.keys.begin(), e.keys.end()), e.keys.end());
    }
    event = std::move(e);
    return std::nullopt;
}

// The lines of a script, numbered from 1. Editors on some systems start a file with a
// byte-order mark; it is no part of the first line.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    }
    bool next(std::string_view& line) {
        if (text_.empty()) return false;
        ++number_;
        // A newline at the very end adds no empty line, since nothing is left for the next call.
        // Blank lines in between are returned and counted, so the numbers in fault messages match
        // the text.
        const size_t end = text_.find('\n');
        line = text_.substr(0, end);
        text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
        return true;
    }
    int number() const { return number_; }

  private:
    std::string_view text_;
    int number_ = 0;
};

// The header's one rule, wherever it is read: its lines stand above the keys, each
// once. A header line lower down or given again would leave the reader to guess which
// one the recording meant.
class HeaderRule {
  public:
    std::optional<std::string> directive(std::string_view name, int line) {
        auto shown = [&] { return "\"#! " + text::printable(name) + "\""; };
        // Lines count from 1, so 0 stands for no key line so far. parseScriptHeader stops before
        // the keys and leaves it at 0, so there only the repeat test can fail.
        if (firstKeyLine_ != 0) {
            return shown() + " stands below the first key line (line " +
                   std::to_string(firstKeyLine_) + "); header lines go above the keys";
        }
        const auto [first, added] = seen_.emplace(name, line);
        if (!added) {
            return shown() + " is given a second time (first on line " +
                   std::to_string(first->second) + "); give each header line once";
        }
        return std::nullopt;
    }
    void keys(int line) {
        if (firstKeyLine_ == 0) firstKeyLine_ = line;
    }

  private:
    std::map<std::string_view, int> seen_;  // each name and the line it was given on
    int firstKeyLine_ = 0;
};

std::string faultAt(const std::string& name, int line, const std::string& fault) {
    return text::printable(name, text::kShownNameBytes) + ":" + std::to_string(line) + ": " + fault;
}

// Up pressed gives E0 48 and released E0 C8: the prefix is the same both times, and the release is
// the make code with the top bit set. The mask drops the 0xE000 part.
void appendScanCode(std::vector<uint8_t>& out, KeyCode key, bool release) {
    if (key & kExtendedKey) out.push_back(0xE0);
    out.push_back(static_cast<uint8_t>((key & 0x7F) | (release ? 0x80 : 0)));
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view text,
                                                       const std::string& name,
                                                       std::string* error) {
    std::vector<ScriptEvent> events;
    HeaderRule header;
    Lines lines(text);
    for (std::string_view line; lines.next(line);) {
        const int lineNumber = lines.number();
        std::optional<ScriptEvent> event;
        std::optional<Directive> directive;
        std::optional<std::string> fault = parseLine(line, event, directive);
        if (!fault && directive) fault = header.directive(directive->name, lineNumber);
        // Moments compare by flip first, then by milliseconds: after "120+5" a line at "120+5" or
        // "121" is accepted and one at "120" is not. Milliseconds are not turned into flips, so
        // "120+900" may stand before "121".
        if (!fault && event && !events.empty()) {
            const ScriptEvent& last = events.back();
            if (event->flip < last.flip ||
                (event->flip == last.flip && event->afterMs < last.afterMs)) {
                fault = "this moment comes before the one on line " + std::to_string(last.line);
            }
        }
        if (fault) {
            if (error) *error = faultAt(name, lineNumber, *fault);
            return std::nullopt;
        }
        if (event) {
            // Only key events close the header; a header line below "#! end" is still accepted as
            // long as no keys came first.
            if (event->action == ScriptAction::Keys) header.keys(lineNumber);
            event->line = lineNumber;
            events.push_back(std::move(*event));
        }
    }
    return events;
}

std::optional<std::vector<ScriptHeaderLine>> parseScriptHeader(std::string_view text,
                                                               const std::string& name,
                                                               std::string* error) {
    std::vector<ScriptHeaderLine> out;
    HeaderRule header;
    Lines lines(text);
    for (std::string_view line; lines.next(line);) {
        // A header line below the first key line is not noticed here, as the loop has ended by
        // then; parseKeyScript is the one that refuses it.
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() != '#') break;  // the header ends where the keys begin
        if (line.substr(0, 2) != "#!") continue;
        const Directive d = splitDirective(line);
        if (d.name == "end") continue;  // the end of a game ended at once is the script's
        if (auto fault = header.directive(d.name, lines.number())) {
            if (error) *error = faultAt(name, lines.number(), *fault);
            return std::nullopt;
        }
        out.push_back({d.name, d.value, lines.number()});
    }
    return out;
}

std::optional<std::string> readKeyScriptText(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "the key script has no name";
        return std::nullopt;
    }
    FileRead r = readFile(path, kLargestKeyScript, FileKinds::RegularOrPipe);
    if (!r.ok()) {
        if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + r.fault;
        return std::nullopt;
    }
    return std::string(r.bytes.begin(), r.bytes.end());
}

std::optional<std::vector<ScriptEvent>> loadKeyScript(const std::string& path, std::string* error) {
    const std::optional<std::string> text = readKeyScriptText(path, error);
    if (!text) return std::nullopt;
    return parseKeyScript(*text, path, error);
}

// A key in both sets sends nothing, being held all along. Going from fire and up to up and right
// gives B9, E0 4D: fire's break, then right's make. The sets need no order.
std::vector<uint8_t> scanCodesForChange(const std::vector<KeyCode>& from,
                                        const std::vector<KeyCode>& to) {
    std::vector<uint8_t> codes;
    for (KeyCode key : from) {
        if (std::find(to.begin(), to.end(), key) == to.end()) appendScanCode(codes, key, true);
    }
    for (KeyCode key : to) {
        if (std::find(from.begin(), from.end(), key) == from.end())
            appendScanCode(codes, key, false);
    }
    return codes;
}

}  // namespace zk
