#pragma once
// Line handling shared by the readable sources: lines are numbered from 1, surrounding
// blanks (and a carriage return) do not count, '#' starts a comment line.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace zk::tools {

// A fault in a source text; line 0 when it belongs to no line.
struct SourceFault {
    int line = 0;
    std::string message;
    explicit operator bool() const { return !message.empty(); }
};

// "FILE:LINE: message", or "FILE: message" for a fault of the whole file.
// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on ":" + std::to_string().
inline std::string located(const std::string& file, const SourceFault& f) {
    std::string s = file;
    if (f.line > 0) (s += ':') += std::to_string(f.line);
    return s + ": " + f.message;
}

inline std::string_view trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

inline std::vector<std::string_view> sourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

inline bool isBlankOrComment(std::string_view line) {
    return line.empty() || line[0] == '#';
}

// The blank-separated words of a line.
inline std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A decimal number of at most 9 digits, or -1.
inline long decimal(std::string_view word) {
    if (word.empty() || word.size() > 9) return -1;
    long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// How a character is named in a message: printable ones quoted, others by code.
inline std::string describeChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
    return "character code " + std::to_string(u);
}

}  // namespace zk::tools
