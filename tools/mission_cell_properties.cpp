/*
 * Reads one line of cell properties into a CellDeclaration, moving a single cursor over the words.
 * The property at the cursor picks a handler, which refuses a repeated value, reads its argument
 * if it has one, stores it and moves the cursor past what it used. The declaration belongs to the
 * caller and may already hold values, so repeats are judged against those too. Whether the
 * properties fit together is mostly left to the later assembly of the mission.
 */
#include "tools/mission_cell_properties.h"

#include <optional>
#include <string>

#include "tools/mission_words.h"

namespace zk::tools {

namespace {

// One line of properties, read word by word: i is the word the next property starts at.
struct PropertyLine {
    int n;
    // Words and declaration are held by reference, so a PropertyLine must not outlive the
    // arguments of cellProperties.
    const std::vector<std::string_view>& w;
    CellDeclaration& c;
    size_t i = 0;

    SourceFault property();
    SourceFault value(std::optional<long>& slot, const char* key, long lo, long hi);
    SourceFault missile();
    SourceFault turret();
    SourceFault size();
    SourceFault shape();
};

// The ranges keep each number within the byte or word that the mission file has for it. Hit points
// are read as a signed byte, which is why target and parts stop at 127.
SourceFault PropertyLine::property() {
    const std::string_view k = w[i];
    if (k == "target") return value(c.target, "target", 1, 127);
    if (k == "parts") return value(c.parts, "parts", 1, 127);
    if (k == "hp") return value(c.hp, "hp", -128, 127);
    if (k == "link") return value(c.link, "link", 0, 65535);
    if (k == "speed") return value(c.speed, "speed", 0, 255);
    if (k == "shot") return value(c.shot, "shot", 0, 255);
    if (k == "rate") return value(c.rate, "rate", 0, 255);
    // A plain flag without an argument: one word is used, and repeating it does no harm.
    if (k == "linked") {
        c.linked = true;
        ++i;
        return {};
    }
    if (k == "missile") return missile();
    if (k == "turret") return turret();
    if (k == "size") return size();
    if (k == "shape") return shape();
    if (k == "release") return {n, "release starts a line of its own"};
    return {n, "\"" + std::string(k) +
                   "\" is not a cell property (target, linked, size, shape, parts, hp, "
                   "link, turret, speed, shot, missile, rate, release)"};
}

// A key and its number lo..hi.
SourceFault PropertyLine::value(std::optional<long>& slot, const char* key, long lo, long hi) {
    if (slot) return {n, std::string(key) + " is given twice for this cell"};
    // A key at the end of the line and a key with a bad number get the same message. The index is
    // tested before w[i + 1] is read.
    auto v = i + 1 < w.size() ? number(w[i + 1], lo, hi) : std::nullopt;
    if (!v)
        return {n, std::string(key) + " takes a number " + std::to_string(lo) + ".." +
                       std::to_string(hi)};
    slot = *v;
    i += 2;
    return {};
}

// "missile" alone is launcher 1.
SourceFault PropertyLine::missile() {
    if (c.missile) return {n, "missile is given twice for this cell"};
    // A next word that is not a number in 1..255 is left for the next round: "missile rate 5"
    // gives launcher 1 and then reads rate. In "missile 0" the 0 is then refused as an unknown
    // property.
    auto v = i + 1 < w.size() ? number(w[i + 1], 1, 255) : std::nullopt;
    c.missile = v.value_or(1);
    i += v ? 2 : 1;
    return {};
}

SourceFault PropertyLine::turret() {
    if (c.dirs) return {n, "turret is given twice for this cell"};
    auto v = i + 1 < w.size() ? parseDirections(w[i + 1]) : std::nullopt;
    if (!v)
        return {n,
                "turret takes directions joined by '+' (up-left, up-right, "
                "down-left, down-right, up, down, left, right) or 'all'"};
    c.dirs = *v;
    i += 2;
    return {};
}

SourceFault PropertyLine::size() {
    // Size and shape are two ways to give the same thing, so either one rules out the other.
    if (c.size || c.shape) return {n, "the target's size or shape is given twice"};
    int wd = 0, ht = 0;
    if (i + 1 < w.size()) {
        const std::string_view a = w[i + 1];
        const size_t x = a.find('x');
        if (x != std::string_view::npos) {
            // The range starts at 1, so 0 is free to mean a bad number: "3x2" gives 3 and 2, while
            // "4x2" gives 0 and 2 and is refused.
            wd = static_cast<int>(number(a.substr(0, x), 1, 3).value_or(0));
            ht = static_cast<int>(number(a.substr(x + 1), 1, 3).value_or(0));
        }
    }
    if (!wd || !ht) return {n, "size takes WIDTHxHEIGHT, each 1..3 cells, e.g. 3x2"};
    c.size = std::pair{wd, ht};
    // Kept for size as well, because placeTarget reports edge and overlap faults at this line.
    c.shapeLine = n;
    i += 2;
    return {};
}

// The shape is checked when the target is laid out.
SourceFault PropertyLine::shape() {
    if (c.size || c.shape) return {n, "the target's size or shape is given twice"};
    if (i + 1 >= w.size()) return {n, "shape takes rows of 'x' and '.' joined by '/'"};
    // Copied into a string of its own, as the word is only a view of text held elsewhere.
    c.shape = std::string(w[i + 1]);
    c.shapeLine = n;
    i += 2;
    return {};
}

}  // namespace

SourceFault cellProperties(int n, const std::vector<std::string_view>& w, CellDeclaration& c) {
    PropertyLine line{n, w, c};
    // The loop ends because each handler either returns a fault or moves i forward; a new one must
    // do the same.
    while (line.i < w.size())
        if (auto f = line.property()) return f;
    return {};
}

}  // namespace zk::tools
