/*
 * Reads a key script into a list of timed events and turns changes of held keys into keyboard scan
 * codes. loadKeyScript gets the text through readKeyScriptText and hands it to parseKeyScript,
 * which cuts it into lines and keeps the events in time order. parseLine sends "#!" lines to
 * parseDirective and splits the rest into a moment and key names. The helpers return a fault in
 * words, to which parseKeyScript adds the script's name and line number. scanCodesForChange works
 * apart from the parsing, on two sets of held keys.
 */
#include "hosts/common/key_script.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "hosts/common/text.h"
#include "platform/file_read.h"

namespace zk {

using text::isDigits;
using text::isHex;
using text::lower;
using text::parseNumber;
using text::trim;

namespace {

// Names in the table must be lower case, since parseKeyName lowers the word before comparing.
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
        // The prefix is taken off first, so both forms share the two-digit check below: "key:E048"
        // leaves "48" and gives the same code as "up".
        if (hex.size() == 4 && hex.substr(0, 2) == "e0") {
            extended = true;
            hex.remove_prefix(2);
        }
        // Zero is no key, and values from 80h up are refused because bit 7 marks a release in
        // appendScanCode.
        if (hex.size() == 2 && isHex(hex) && parseNumber(hex, value, 16) && value >= 0x01 &&
            value <= 0x7F) {
            return static_cast<KeyCode>((extended ? kExtendedKey : 0) | value);
        }
        fault = "\"" + std::string(word) +
                "\" is not a make code (want key:01 to key:7F, or key:E001 to key:E07F)";
        return std::nullopt;
    }
    // A lone "none" is handled in parseLine and does not get here, so this one was joined to other
    // names, as in "up+none".
    if (name == "none") {
        fault = "\"none\" cannot be held together with other keys";
    } else {
        fault = "unknown key \"" + std::string(word) +
                "\" (known: up down left right fire pause quit none key:HEX)";
    }
    return std::nullopt;
}

// "FLIP[+MS]" into the event; the fault in words when it is not a moment.
std::optional<std::string> parseMoment(std::string_view moment, ScriptEvent& e) {
    // "120+5" sets flip 120 and afterMs 5; plain "120" leaves afterMs at its default. The event
    // may be half filled when a fault is returned, so callers must drop it then.
    std::string_view flipText = moment, msText;
    if (size_t plus = moment.find('+'); plus != std::string_view::npos) {
        flipText = moment.substr(0, plus);
        msText = moment.substr(plus + 1);
        if (!isDigits(msText) || !parseNumber(msText, e.afterMs) || e.afterMs > 1'000'000'000) {
            return "bad milliseconds \"" + std::string(msText) + "\" after the flip number";
        }
    }
    if (!isDigits(flipText) || !parseNumber(flipText, e.flip) || e.flip > 100'000'000) {
        return "bad flip number \"" + std::string(flipText) + "\"";
    }
    return std::nullopt;
}

// A "#!" line: the end of the game, or a header line that is not the script's business.
std::optional<std::string> parseDirective(std::string_view text,
                                          std::optional<ScriptEvent>& event) {
    // The caller has already matched "#!", so two characters are there to skip.
    text = trim(text.substr(2));
    const size_t gap = text.find_first_of(" \t");
    const std::string_view key = text.substr(0, gap);
    // Other directives, such as the "#! fps" line of a recording, return no fault and leave the
    // event empty, so they pass like comments.
    if (key != "end") return std::nullopt;
    std::string_view rest =
        gap == std::string_view::npos ? std::string_view() : trim(text.substr(gap));
    const size_t space = rest.find_first_of(" \t");
    const std::string_view moment = rest.substr(0, space);
    const std::string_view how =
        space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
    if (moment.empty())
        return "\"#! end\" wants the moment the game was ended, as in \"#! end 45+12\"";
    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;
    // "#! end 45+12" gives End and "#! end 45+12 forced" gives ForcedEnd. The word is matched in
    // lower case only, and anything else after the moment is a fault.
    if (how == "forced")
        e.action = ScriptAction::ForcedEnd;
    else if (how.empty())
        e.action = ScriptAction::End;
    else
        return "\"#! end\" takes a moment and optionally \"forced\", not \"" + std::string(how) +
               "\"";
    event = std::move(e);
    return std::nullopt;
}

// The fault in words, or nothing when the line holds an event (or only a comment).
std::optional<std::string> parseLine(std::string_view text, std::optional<ScriptEvent>& event) {
    // Cleared first, so that a blank or comment line is told apart by no fault and no event.
    event.reset();
    text = trim(text);
    // Directives must be caught before the cut at '#', which would otherwise remove them as
    // comments.
    if (text.substr(0, 2) == "#!") return parseDirective(text, event);
    if (size_t hash = text.find('#'); hash != std::string_view::npos)
        text = trim(text.substr(0, hash));
    if (text.empty()) return std::nullopt;

    size_t gap = text.find_first_of(" \t");
    if (gap == std::string_view::npos)
        return "expected a flip number and keys, as in \"120 up+fire\"";
    std::string_view moment = text.substr(0, gap);
    std::string_view keys = trim(text.substr(gap));
    // Spaces around '+' are refused: "120 up +fire" ends here, while "120 up+fire" goes on.
    if (keys.find_first_of(" \t") != std::string_view::npos) {
        return "keys are joined by '+', without spaces";
    }

    ScriptEvent e;
    if (auto fault = parseMoment(moment, e)) return fault;

    // "none" is an event with an empty key list, which means that no key is held from that moment.
    if (lower(keys) != "none") {
        size_t pos = 0;
        for (;;) {
            size_t plus = keys.find('+', pos);
            std::string_view word =
                keys.substr(pos, plus == std::string_view::npos ? keys.npos : plus - pos);
            // Catches a leading, doubled or trailing '+'. In "up+" the second pass starts at
            // position 3, the end of the text, and finds an empty word.
            if (word.empty()) return "empty key name in \"" + std::string(keys) + "\"";
            std::string fault;
            std::optional<KeyCode> code = parseKeyName(word, fault);
            if (!code) return fault;
            e.keys.push_back(*code);
            if (plus == std::string_view::npos) break;
            pos = plus + 1;
        }
        // Sorting brings repeats together, as unique needs. "fire+up+up" and "up+fire" therefore
        // give the same list, and a key named twice is not pressed twice.
        std::sort(e.keys.begin(), e.keys.end());
        e.keys.erase(std::unique(e.keys.begin(), e.keys.end()), e.keys.end());
    }
    event = std::move(e);
    return std::nullopt;
}

void appendScanCode(std::vector<uint8_t>& out, KeyCode key, bool release) {
    // The prefix goes out before the code, for a release as well: "up" sends E0h 48h when pressed
    // and E0h C8h when released.
    if (key & kExtendedKey) out.push_back(0xE0);
    out.push_back(static_cast<uint8_t>((key & 0x7F) | (release ? 0x80 : 0)));
}

}  // namespace

std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view text,
                                                       const std::string& name,
                                                       std::string* error) {
    std::vector<ScriptEvent> events;
    int lineNumber = 0;
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::optional<ScriptEvent> event;
        std::optional<std::string> fault = parseLine(line, event);
        if (!fault && event && !events.empty()) {
            const ScriptEvent& last = events.back();
            // Equal moments are allowed and stay in the order of their lines. After "120+5",
            // "120+5" is accepted but "120" is a fault, because its milliseconds count as fewer.
            if (event->flip < last.flip ||
                (event->flip == last.flip && event->afterMs < last.afterMs)) {
                fault = "this moment comes before the one on line " + std::to_string(last.line);
            }
        }
        if (fault) {
            if (error) *error = name + ":" + std::to_string(lineNumber) + ": " + *fault;
            // The first fault ends the parsing, and the events read before it are dropped.
            return std::nullopt;
        }
        if (event) {
            // Kept so that a later line out of order can name this one.
            event->line = lineNumber;
            events.push_back(std::move(*event));
        }
    }
    return events;
}

std::optional<std::string> readKeyScriptText(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "the key script has no name";
        return std::nullopt;
    }
    // Pipes are accepted as well as regular files, and kLargestKeyScript is handed over as the
    // size limit.
    FileRead r = readFile(path, kLargestKeyScript, FileKinds::RegularOrPipe);
    if (!r.ok()) {
        if (error) *error = path + ": " + r.fault;
        return std::nullopt;
    }
    return std::string(r.bytes.begin(), r.bytes.end());
}

// Either step may fail, and both fill the same error, so the caller gets one message whether the
// file or its contents were at fault.
std::optional<std::vector<ScriptEvent>> loadKeyScript(const std::string& path, std::string* error) {
    const std::optional<std::string> text = readKeyScriptText(path, error);
    if (!text) return std::nullopt;
    return parseKeyScript(*text, path, error);
}

std::vector<uint8_t> scanCodesForChange(const std::vector<KeyCode>& from,
                                        const std::vector<KeyCode>& to) {
    std::vector<uint8_t> codes;
    // Releases go out before presses, and keys in both lists send nothing. From up to fire the
    // bytes are E0h C8h, then 39h.
    for (KeyCode key : from) {
        if (std::find(to.begin(), to.end(), key) == to.end()) appendScanCode(codes, key, true);
    }
    // Each list is searched in full, so neither has to be sorted, but the codes follow the order
    // of the lists.
    for (KeyCode key : to) {
        if (std::find(from.begin(), from.end(), key) == from.end())
            appendScanCode(codes, key, false);
    }
    return codes;
}

}  // namespace zk
