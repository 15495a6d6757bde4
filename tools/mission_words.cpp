/*
 * Converts between the words of a mission source and the values they stand for. The readers return
 * nothing for a word that does not fit, leaving the message to the caller. Reading and writing
 * directions share one name table, so the two agree.
 */
#include "tools/mission_words.h"

#include <algorithm>
#include <cstdio>

#include "tools/source_text.h"

namespace zk::tools {

namespace {

// The index is the bit number, from up-left at 01h to right at 80h; reordering the names would
// change what stored masks mean.
const char* const kDirectionNames[8] = {"up-left", "up-right", "down-left", "down-right",
                                        "up",      "down",     "left",      "right"};

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

bool isName(std::string_view w) {
    if (w.empty() || w.size() > 8) return false;
    return std::all_of(w.begin(), w.end(), isNameChar);
}

std::optional<long> number(std::string_view w, long lo, long hi) {
    bool negative = false;
    if (!w.empty() && w[0] == '-') {
        negative = true;
        w.remove_prefix(1);
    }
    // A negative result means no number, so the sign is taken off first and put back before the
    // range test: "-128" is read as 128, then tested as -128.
    long v = decimal(w);
    if (v < 0) return std::nullopt;
    if (negative) v = -v;
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<uint8_t> hexPair(std::string_view w) {
    if (w.size() != 2) return std::nullopt;
    int v = 0;
    for (char c : w) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    return static_cast<uint8_t>(v);
}

std::string hexByte(uint8_t b) {
    char s[3];
    std::snprintf(s, sizeof s, "%02x", b);
    return s;
}

std::string signedText(uint8_t b) {
    return std::to_string(signedByte(b));
}

std::optional<uint8_t> parseDirections(std::string_view w) {
    if (w == "all") return 0xFF;
    uint8_t mask = 0;
    size_t start = 0;
    // Running on at start == size gives an empty last name its own pass, so "up+" and an empty
    // word are refused. "up+down-left" sets 10h and 04h, giving 14h.
    while (start <= w.size()) {
        size_t end = w.find('+', start);
        if (end == std::string_view::npos) end = w.size();
        const std::string_view name = w.substr(start, end - start);
        int bit = -1;
        for (int b = 0; b < 8; ++b)
            if (name == kDirectionNames[b]) bit = b;
        if (bit < 0 || (mask & (1u << bit))) return std::nullopt;
        mask = static_cast<uint8_t>(mask | (1u << bit));
        start = end + 1;
    }
    return mask;
}

// Names come out in bit order, so 14h gives "down-left+up". Mask 0 gives an empty string, which
// parseDirections would not read back.
std::string directionNames(uint8_t mask) {
    if (mask == 0xFF) return "all";
    std::string s;
    for (int b = 0; b < 8; ++b) {
        if (!(mask & (1u << b))) continue;
        if (!s.empty()) s += '+';
        s += kDirectionNames[b];
    }
    return s;
}

}  // namespace zk::tools
