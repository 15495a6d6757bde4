/*
 * Turns a settings text into the JSON that fills a form, and a tab-separated list of choices back
 * into settings text. Both directions meet in SettingLine: optionLines hands them out after
 * parsing, and withSettings takes them in. The exported functions at the end wrap these two and a
 * key lookup for C callers. They read a null argument as empty text and keep no state between
 * calls.
 */
#include "hosts/web/settings_form.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/web/browser_inputs.h"
#include "hosts/web/test_run.h"

namespace zk::web {

namespace {

char* mallocText(const std::string& text) {
    // The extra byte carries the terminating zero that c_str() supplies. When malloc fails the
    // caller gets null.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::string jsonField(std::string_view name, const std::string& value) {
    return jsonString(name) + ":" + jsonString(value);
}

}  // namespace

std::string settingsFormJson(std::string_view text) {
    Settings settings;
    std::vector<std::string> warnings;
    parseSettings(text, "settings.ini", settings, warnings);
    // Plain options go straight into json, while key and pad fields gather in strings of their
    // own, so each group ends up in one object whatever order the lines come in.
    std::string json = "{";
    std::string keys;
    std::string pads;
    for (const SettingLine& line : optionLines(settings)) {
        if (line.section == "keys" || line.section == "gamepad") {
            // The window's own keys (screenshot, help, options) mean nothing in a page.
            const auto action = actionFromName(line.name);
            if (!action || static_cast<size_t>(*action) >= kGameActionCount) continue;
            std::string& list = line.section == "keys" ? keys : pads;
            list += (list.empty() ? "" : ",") + jsonField(line.name, line.value);
        } else if (line.name == "scaling" || line.name == "aspect" || line.name == "adapter" ||
                   line.name == "volume") {
            // The trailing comma is always good here, because pace and threshold follow
            // unconditionally.
            json += jsonField(line.name, line.value) + ",";
        }
    }
    json += jsonField("pace", settings.displayLocked ? "display" : "exact") + ",";
    // Adding half the divisor rounds to the nearest percent: 8100 gives (810000 + 16383) / 32767 =
    // 25, where plain division would give 24.
    const int threshold = (settings.bindings.padThreshold * 100 + 32767 / 2) / 32767;
    json += jsonField("threshold", std::to_string(threshold)) + ",";
    json += "\"keys\":{" + keys + "},\"gamepad\":{" + pads + "},\"warnings\":[";
    for (size_t i = 0; i < warnings.size(); ++i) json += (i ? "," : "") + jsonString(warnings[i]);
    return json + "]}";
}

std::string settingsWithLines(std::string_view text, std::string_view lines) {
    std::vector<SettingLine> set;
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
        const size_t first = line.find('\t');
        const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        // A line needs two tabs to count. Further tabs stay in the value, since only the first two
        // split.
        if (second == std::string_view::npos) continue;
        set.push_back({std::string(line.substr(0, first)),
                       std::string(line.substr(first + 1, second - first - 1)),
                       std::string(line.substr(second + 1))});
    }
    return withSettings(text, set);
}

}  // namespace zk::web

extern "C" EMSCRIPTEN_KEEPALIVE char* zk_settings_form(const char* text) {
    return zk::web::mallocText(zk::web::settingsFormJson(text ? text : ""));
}

extern "C" EMSCRIPTEN_KEEPALIVE char* zk_settings_with(const char* text, const char* lines) {
    return zk::web::mallocText(zk::web::settingsWithLines(text ? text : "", lines ? lines : ""));
}

extern "C" EMSCRIPTEN_KEEPALIVE char* zk_key_name(const char* code) {
    // A null code and an unknown one both end as an empty string, not as null.
    const auto key = code ? zk::keyFromDomCode(code) : std::nullopt;
    return zk::web::mallocText(key ? std::string(zk::keyName(*key)) : std::string());
}
