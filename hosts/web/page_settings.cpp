/*
 * Builds the settings from the page's storage and then its address, and gives the page the two
 * that shape the picture as JSON.
 */
#include "hosts/web/page_settings.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "hosts/web/url_query.h"
#include "hosts/web/web_bridge.h"

namespace zk::web {

Settings pageSettings(std::vector<std::string>& warnings) {
    Settings settings;
    if (const auto text = storageGet("settings.ini"))
        parseSettings(*text, "settings.ini", settings, warnings);
    // Applied after the stored text, so the address has the last word.
    applyEnvironment(queryAsEnvironment(parseQuery(pageSearch())), settings, warnings,
                     queryNaming());
    return settings;
}

std::string viewJson(const Settings& settings) {
    const char* aspect = settings.aspect == Aspect::Square ? "square" : "4:3";
    const char* scaling = "sharp";
    if (settings.scaling == Scaling::Whole) scaling = "whole";
    if (settings.scaling == Scaling::Stretch) scaling = "stretch";
    return std::string("{\"aspect\":\"") + aspect + "\",\"scaling\":\"" + scaling + "\"}";
}

}  // namespace zk::web

extern "C" EMSCRIPTEN_KEEPALIVE char* zk_page_view() {
    std::vector<std::string> warnings;
    const std::string json = zk::web::viewJson(zk::web::pageSettings(warnings));
    // The copy outlives json and belongs to the caller, to be released with free; null when memory
    // runs out.
    char* out = static_cast<char*>(std::malloc(json.size() + 1));
    if (out) std::memcpy(out, json.c_str(), json.size() + 1);
    return out;
}
