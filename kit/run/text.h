#pragma once
// Small pieces of text reading shared by the key scripts, the runner's command line and
// the settings: blanks trimmed, plain ASCII lower case, whole decimal or hex numbers;
// and (from the file layer, whose messages need it too) the one way a message shows a
// value it was given from outside.

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "files/printable.h"

namespace zk::text {

// Without blanks, tabs and carriage returns at either end.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// A-Z made a-z; every other byte as it is.
inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The whole of s as a number; false when anything is left over or it does not fit.
template <typename T>
bool parseNumber(std::string_view s, T& value, int base = 10) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    return ec == std::errc() && end == s.data() + s.size();
}

inline bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

inline bool isHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

}  // namespace zk::text
