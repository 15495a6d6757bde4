/*
 * Splits an address's query into decoded names and values, and lets settings code read them as
 * though they were environment variables. The same name table serves the lookup and the wording of
 * messages, so a value is found and reported under matching names. The lookup owns a copy of the
 * values it needs and does not depend on the query map afterwards.
 */
#include "hosts/web/url_query.h"

#include <memory>

namespace zk {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            // A percent sign counts as an escape only with two hex digits after it: "%41" gives 4
            // * 16 + 1 = 65, 'A', while "100%" stays as written.
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A setting missing from this table is invisible to queryAsEnvironment, and queryNaming falls back
// to the variable's own name for it.
constexpr std::pair<std::string_view, const char*> kQueryNames[] = {
    {"adapter", "ZANDORK_ADAPTER"}, {"fps", "ZANDORK_FPS"},       {"pace", "ZANDORK_PACE"},
    {"scaling", "ZANDORK_SCALING"}, {"aspect", "ZANDORK_ASPECT"},
};

constexpr const char* kWhere = " in the address";

}  // namespace

std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        // Decoding comes after the splitting, so an escaped separator stays part of its text:
        // "a=b%26c" gives "b&c". Only the first '=' splits the pair.
        const std::string name = decode(pair.substr(0, eq));
        out[name] = eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
    }
    return out;
}

EnvLookup queryAsEnvironment(const std::map<std::string, std::string>& query) {
    // Shared, so copies of the lookup use one map and the c_str() pointers they return stay valid
    // while any copy lives.
    auto values = std::make_shared<std::map<std::string, std::string>>();
    for (const auto& [name, variable] : kQueryNames) {
        if (auto it = query.find(std::string(name)); it != query.end())
            (*values)[variable] = it->second;
    }
    return [values](const char* variable) -> const char* {
        auto it = values->find(variable);
        return it == values->end() ? nullptr : it->second.c_str();
    };
}

EnvNaming queryNaming() {
    return [](const char* variable, const std::string& shown) {
        for (const auto& [name, v] : kQueryNames) {
            // Compared as text, since the caller's pointer need not be the one in the table.
            if (std::string_view(v) == variable) return std::string(name) + "=" + shown + kWhere;
        }
        return std::string(variable) + "=" + shown;
    };
}

std::string inTheAddress(std::string_view name, std::string_view value, size_t limit) {
    return std::string(name) + "=" + text::printable(value, limit) + kWhere;
}

}  // namespace zk
