// The window's settings: any settings file, and any values of the environment variables
// over it, give settings within their ranges, every line or value left out is reported
// (with file and line for the file), and the bindings read written out again read back
// the same.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/settings/settings.h"

namespace {

bool withinRanges(const zk::Settings& s) {
    using zk::kActionCount;
    if (s.fps < 0 || s.fps > 1000 || s.scale < 1 || s.scale > 16) return false;
    if (s.bindings.padThreshold < 5 * 32767 / 100 || s.bindings.padThreshold > 95 * 32767 / 100)
        return false;
    for (size_t a = 0; a < kActionCount; ++a) {
        for (zk::KeyUsage k : s.bindings.keys[a])
            if (zk::keyName(k).empty()) return false;
        for (const zk::PadInput& p : s.bindings.pad[a])
            if (zk::padInputName(p).empty()) return false;
    }
    return true;
}

// The bindings as a settings file writes them.
std::string bindingsText(const zk::Bindings& b) {
    std::string t = "[keys]\n";
    for (size_t a = 0; a < zk::kActionCount; ++a) {
        t += std::string(zk::actionName(static_cast<zk::Action>(a))) + " =";
        if (b.keys[a].empty()) t += " none";
        for (zk::KeyUsage k : b.keys[a]) t.append(" ").append(zk::keyName(k));
        t += "\n";
    }
    t += "[gamepad]\n";
    for (size_t a = 0; a < zk::kGameActionCount; ++a) {
        t += std::string(zk::actionName(static_cast<zk::Action>(a))) + " =";
        if (b.pad[a].empty()) t += " none";
        for (const zk::PadInput& p : b.pad[a]) t.append(" ").append(zk::padInputName(p));
        t += "\n";
    }
    return t;
}

constexpr std::array<const char*, 8> kVariables = {
    "ZANDORK_FPS",     "ZANDORK_SCALE",   "ZANDORK_FULLSCREEN", "ZANDORK_DATA",
    "ZANDORK_ADAPTER", "ZANDORK_SCALING", "ZANDORK_ASPECT",     "ZANDORK_RENDERER"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    // The file's text up to the first 0 byte; after it, one value a line for the
    // environment variables in turn.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view text = all.substr(0, nul);
    std::array<std::string, kVariables.size()> values;
    if (nul != std::string_view::npos) {
        std::string_view rest = all.substr(nul + 1);
        for (std::string& v : values) {
            const size_t end = rest.find('\n');
            v = std::string(rest.substr(0, end));
            // A variable's value ends at its first 0 byte, as the environment holds it.
            v.resize(std::string_view(v).find('\0') == std::string_view::npos
                         ? v.size()
                         : std::string_view(v).find('\0'));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }

    Settings s;
    std::vector<std::string> warnings;
    parseSettings(text, "settings.ini", s, warnings);
    for (const std::string& w : warnings) fuzz::require(w.rfind("settings.ini:", 0) == 0);
    fuzz::require(withinRanges(s));

    const size_t fromFile = warnings.size();
    applyEnvironment(
        [&](const char* name) -> const char* {
            for (size_t i = 0; i < kVariables.size(); ++i)
                if (std::string_view(name) == kVariables[i])
                    return values[i].empty() ? nullptr : values[i].c_str();
            return nullptr;
        },
        s, warnings);
    for (size_t i = fromFile; i < warnings.size(); ++i)
        fuzz::require(warnings[i].rfind("ignoring ZANDORK_", 0) == 0);
    fuzz::require(withinRanges(s));

    Settings again;
    std::vector<std::string> none;
    parseSettings(bindingsText(s.bindings), "again", again, none);
    fuzz::require(none.empty());
    fuzz::require(again.bindings.keys == s.bindings.keys);
    fuzz::require(again.bindings.pad == s.bindings.pad);
    return 0;
}
