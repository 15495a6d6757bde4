// The headless runner's key scripts: any text is refused with "NAME:LINE: fault", or
// gives moments that never go back in time, each holding a sorted set of real make
// codes; the script written out again reads back the same, and the scan codes sent for
// each change leave the keyboard holding exactly the keys named. The "#!" header of a
// window's recording is read from the same text, by the same rule.

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "hosts/headless/headless_options.h"
#include "kit/input/key_script.h"

namespace {

using zk::KeyCode;

bool validKey(KeyCode k) {
    const unsigned prefix = k & 0xFF00u, code = k & 0xFFu;
    return (prefix == 0 || prefix == zk::kExtendedKey) && code >= 0x01 && code <= 0x7F;
}

std::string keyText(KeyCode k) {
    char buf[16];
    if (k & zk::kExtendedKey)
        std::snprintf(buf, sizeof buf, "key:E0%02X", static_cast<unsigned>(k & 0xFF));
    else
        std::snprintf(buf, sizeof buf, "key:%02x", static_cast<unsigned>(k));
    return buf;
}

bool lineNamed(const std::string& error, const std::string& name) {
    if (error.rfind(name + ":", 0) != 0) return false;
    size_t at = name.size() + 1, digits = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at, ++digits;
    return digits > 0 && at + 2 < error.size() && error.compare(at, 2, ": ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string error;
    const auto events = parseKeyScript(text, "keys.txt", &error);
    if (!events) {
        fuzz::require(lineNamed(error, "keys.txt"));
    } else {
        std::string again;
        std::vector<KeyCode> held;
        for (size_t i = 0; i < events->size(); ++i) {
            const ScriptEvent& e = (*events)[i];
            fuzz::require(e.flip >= 0 && e.flip <= 100'000'000);
            fuzz::require(e.afterMs >= 0 && e.afterMs <= 1'000'000'000);
            fuzz::require(e.line >= 1);
            if (i > 0) {
                const ScriptEvent& p = (*events)[i - 1];
                fuzz::require(p.flip < e.flip || (p.flip == e.flip && p.afterMs <= e.afterMs));
                fuzz::require(p.line < e.line);
            }
            if (e.action != ScriptAction::Keys) {
                // An end holds no keys and leaves the held ones as they were.
                fuzz::require(e.keys.empty());
                again += "#! end " + std::to_string(e.flip) + "+" + std::to_string(e.afterMs) +
                         (e.action == ScriptAction::ForcedEnd ? " forced\n" : "\n");
                continue;
            }
            fuzz::require(std::is_sorted(e.keys.begin(), e.keys.end()));
            fuzz::require(std::adjacent_find(e.keys.begin(), e.keys.end()) == e.keys.end());
            for (KeyCode k : e.keys) fuzz::require(validKey(k));

            // The scan codes of the change, played into a keyboard that held the last keys.
            std::set<KeyCode> down(held.begin(), held.end());
            bool prefix = false;
            for (uint8_t code : scanCodesForChange(held, e.keys)) {
                if (code == 0xE0) {
                    fuzz::require(!prefix);
                    prefix = true;
                    continue;
                }
                const auto key = static_cast<KeyCode>((prefix ? kExtendedKey : 0) | (code & 0x7F));
                prefix = false;
                if (code & 0x80) {
                    fuzz::require(down.erase(key) == 1);
                } else {
                    fuzz::require(down.insert(key).second);
                }
            }
            fuzz::require(!prefix);
            fuzz::require(std::vector<KeyCode>(down.begin(), down.end()) == e.keys);
            held = e.keys;

            again += std::to_string(e.flip) + "+" + std::to_string(e.afterMs) + " ";
            if (e.keys.empty()) again += "none";
            for (size_t k = 0; k < e.keys.size(); ++k) again += (k ? "+" : "") + keyText(e.keys[k]);
            again += "\n";
        }
        const auto reread = parseKeyScript(again, "again", &error);
        fuzz::require(reread && reread->size() == events->size());
        for (size_t i = 0; i < events->size(); ++i) {
            fuzz::require((*reread)[i].flip == (*events)[i].flip);
            fuzz::require((*reread)[i].afterMs == (*events)[i].afterMs);
            fuzz::require((*reread)[i].keys == (*events)[i].keys);
            fuzz::require((*reread)[i].action == (*events)[i].action);
        }
    }

    // The header is read by one rule in both readers: a script the key reader takes
    // has a header the header reader takes too, each name once.
    error.clear();
    const auto header = parseScriptHeader(text, "keys.txt", &error);
    if (!header) {
        fuzz::require(lineNamed(error, "keys.txt"));
        fuzz::require(!events);
    } else {
        for (size_t i = 0; i < header->size(); ++i) {
            fuzz::require((*header)[i].name != "end");
            for (size_t j = 0; j < i; ++j) fuzz::require((*header)[j].name != (*header)[i].name);
        }
    }

    // The header lines, with nothing given on the command line.
    HeadlessOptions options;
    error.clear();
    if (!applyScriptHeader(text, "keys.txt", false, false, options, &error)) {
        fuzz::require(lineNamed(error, "keys.txt"));
    } else {
        fuzz::require(options.fps >= 0 && options.fps <= 100000);
        fuzz::require(options.gameArgs.empty() ||
                      (options.gameArgs.size() == 1 &&
                       (options.gameArgs[0] == "e" || options.gameArgs[0] == "v")));
    }
    return 0;
}
