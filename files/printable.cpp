#include "files/printable.h"

namespace zk::text {

namespace {

void appendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string printable(std::string_view s, size_t limit) {
    std::string out;
    if (s.size() <= limit) {
        appendEscaped(out, s);
        return out;
    }
    // Both ends: a path's file name is at its end, what a value was meant to be at its start.
    const size_t tail = limit / 2, head = limit - tail;
    appendEscaped(out, s.substr(0, head));
    const size_t left = s.size() - limit;
    out += "...(" + std::to_string(left) + (left == 1 ? " byte" : " bytes") + " left out)...";
    appendEscaped(out, s.substr(s.size() - tail));
    return out;
}

}  // namespace zk::text
