/*
 * Turns source text into a mission image in one pass over the lines, followed by one assembly
 * step. Each line loses its # comment, is split into words and is sent on by its first word: a
 * statement word closes the open section, and any other line goes to the open flight script or,
 * without one, to the section. What depends on other lines is gathered as declarations, which
 * assembleMission lays out once every line has been read. The first fault ends the work, and the
 * image may then be partly filled.
 */
#include "tools/mission_parser.h"

#include <set>

#include "tools/mission_assembly.h"
#include "tools/mission_cell_properties.h"
#include "tools/mission_cells.h"
#include "tools/mission_declarations.h"
#include "tools/mission_words.h"

namespace zk::tools {

namespace {

using Words = std::vector<std::string_view>;

// These words are matched before a section sees the line, so a legend entry called "map" would be
// read as the map heading. A new word here also needs a branch in Parser::statement, which reads
// whatever is left over as "length".
const std::set<std::string_view> kStatements = {"legend", "map",         "palette", "cell",
                                                "record", "cmap-header", "tail",    "length"};

enum class Section { None, Legend, Map, Palette, Cell, Record };

// A statement the source gives at most once: remembers its line in seen.
SourceFault once(int n, int& seen, const char* what) {
    // 0 means not seen yet, which works because lines are numbered from 1.
    if (seen)
        return {n,
                std::string(what) + " is given twice (first on line " + std::to_string(seen) + ")"};
    seen = n;
    return {};
}

// Reads the lines into declarations, and the bytes that need no other line (the palette,
// the chunk header, the tail) straight into the image.
struct Parser {
    MissionImage& image;
    MissionDeclarations d;
    Section section = Section::None;
    // Points into d.cells; a std::map does not move its elements, so later insertions leave it
    // valid.
    CellDeclaration* cell = nullptr;
    int cellNumber = 0;
    // Points into d.records or d.cellReleases. A growing vector may move its elements, so this
    // must be null before either gets another entry.
    ReleaseDeclaration* release = nullptr;  // the script being written, if any

    explicit Parser(MissionImage& im) : image(im) {}

    SourceFault line(int n, const Words& w);

    // Statements: lines that start a section or stand alone.
    SourceFault statement(int n, const Words& w);
    SourceFault sectionHeading(int n, const Words& w);
    SourceFault cellHeading(int n, const Words& w);
    SourceFault recordHeading(int n, const Words& w);
    SourceFault cmapHeader(int n, const Words& w);
    SourceFault tailBytes(int n, const Words& w);
    SourceFault fileLength(int n, const Words& w);

    // The lines of a section.
    SourceFault legendEntry(int n, const Words& w);
    SourceFault mapRow(int n, const Words& w);
    SourceFault colour(int n, const Words& w);
    SourceFault recordRelease(int n, const Words& w);

    // A cell's release line; its other lines are properties (mission_cell_properties.h).
    SourceFault cellRelease(int n, const Words& w);
};

// Needs at least one word in w. The order of the tests matters: an open script takes every line
// that is not a statement, so a cell's properties must come before its release line.
SourceFault Parser::line(int n, const Words& w) {
    if (kStatements.count(w[0])) return statement(n, w);
    if (release) return scriptLine(n, w, release->script);
    switch (section) {
        case Section::None:
            return {n, "\"" + std::string(w[0]) +
                           "\" is outside any section (legend, map, palette, cell, record)"};
        case Section::Legend:
            return legendEntry(n, w);
        case Section::Map:
            return mapRow(n, w);
        case Section::Palette:
            return colour(n, w);
        case Section::Cell:
            if (w[0] == "release") return cellRelease(n, w);
            return cellProperties(n, w, *cell);
        case Section::Record:
            return recordRelease(n, w);
    }
    return {};
}

SourceFault Parser::statement(int n, const Words& w) {
    const std::string_view k = w[0];
    release = nullptr;
    cell = nullptr;
    if (k == "legend" || k == "map" || k == "palette") return sectionHeading(n, w);
    if (k == "cell") return cellHeading(n, w);
    if (k == "record") return recordHeading(n, w);
    // The remaining statements stand alone: after one of them, a line needs a new heading before
    // it can belong to a section.
    section = Section::None;
    if (k == "cmap-header") return cmapHeader(n, w);
    if (k == "tail") return tailBytes(n, w);
    return fileLength(n, w);
}

SourceFault Parser::sectionHeading(int n, const Words& w) {
    const std::string_view k = w[0];
    if (w.size() != 1) return {n, "\"" + std::string(k) + "\" stands on a line of its own"};
    if (k == "legend") {
        if (auto f = once(n, d.legendLine, "the legend")) return f;
        section = Section::Legend;
    } else if (k == "map") {
        if (auto f = once(n, d.mapLine, "the map")) return f;
        section = Section::Map;
    } else {
        if (auto f = once(n, d.paletteLine, "the palette")) return f;
        section = Section::Palette;
    }
    return {};
}

SourceFault Parser::cellHeading(int n, const Words& w) {
    // -1 marks a missing or bad number, so a missing comma, a stray word and a value out of range
    // all end in the same message.
    int column = -1, row = -1;
    if (w.size() == 2) {
        const std::string_view a = w[1];
        const size_t comma = a.find(',');
        if (comma != std::string_view::npos) {
            column = static_cast<int>(number(a.substr(0, comma), 0, 9).value_or(-1));
            row = static_cast<int>(number(a.substr(comma + 1), 0, 31).value_or(-1));
        }
    }
    if (column < 0 || row < 0)
        return {n, "expected cell COLUMN,ROW (column 0..9, row 0..31), e.g. cell 4,29"};
    // The inverse of columnOf and rowOf: cell 4,29 becomes 29 * 10 + 4 + 1 = 295.
    const int c = row * kColumns + column + 1;
    // An existing entry is left untouched, and its line number is what the message quotes.
    auto [it, fresh] = d.cells.try_emplace(c);
    if (!fresh)
        return {n, cellName(c) + " already has a block on line " + std::to_string(it->second.line)};
    it->second.line = n;
    cell = &it->second;
    cellNumber = c;
    section = Section::Cell;
    return {};
}

// A number off the map or one used before is accepted here: records are kept in source order, not
// keyed by cell.
SourceFault Parser::recordHeading(int n, const Words& w) {
    auto v = w.size() == 2 ? number(w[1], 0, 65535) : std::nullopt;
    if (!v) return {n, "expected record CELL (the cell number as stored, 0..65535)"};
    d.records.push_back({});
    d.records.back().line = n;
    d.records.back().cell = static_cast<int>(*v);
    section = Section::Record;
    return {};
}

SourceFault Parser::cmapHeader(int n, const Words& w) {
    if (auto f = once(n, d.headerLine, "cmap-header")) return f;
    // Nine words are the statement and its eight bytes. Their values are not checked, so a header
    // other than "CMAP" can be written too.
    if (w.size() != 9) return {n, "cmap-header takes eight bytes in hex"};
    for (size_t i = 0; i < 8; ++i) {
        auto b = hexPair(w[i + 1]);
        if (!b) return {n, "cmap-header: \"" + std::string(w[i + 1]) + "\" is not a hex byte"};
        image.chunkHeader[i] = *b;
    }
    return {};
}

SourceFault Parser::tailBytes(int n, const Words& w) {
    if (auto f = once(n, d.tailLine, "tail")) return f;
    // w also counts the word "tail", so 42 words are 41 bytes, one less than a whole flight
    // record.
    if (w.size() < 2 || w.size() > kRecordSize) return {n, "tail takes 1 to 41 bytes in hex"};
    for (size_t i = 1; i < w.size(); ++i) {
        auto b = hexPair(w[i]);
        if (!b) return {n, "tail: \"" + std::string(w[i]) + "\" is not a hex byte"};
        image.tail.push_back(*b);
    }
    return {};
}

SourceFault Parser::fileLength(int n, const Words& w) {
    if (auto f = once(n, d.lengthLine, "length")) return f;
    // The largest value is one byte short of where the flight records start, so a length only
    // describes a file that ends within its arrays or palette.
    auto v = w.size() == 2 ? number(w[1], 0, static_cast<long>(kRecordsAt) - 1) : std::nullopt;
    if (!v) return {n, "length takes a file length 0..2935 (a file cut short)"};
    d.length = static_cast<size_t>(*v);
    return {};
}

SourceFault Parser::legendEntry(int n, const Words& w) {
    // 255 is left out because it is kNone, the block of a cell that shows nothing.
    auto v = w.size() == 2 ? number(w[1], 0, 254) : std::nullopt;
    if (!v || !isName(w[0]) || w[0] == "..")
        return {n,
                "expected NAME BLOCK: a name of up to 8 letters, digits, '-' or '_' "
                "and a block 0..254"};
    const std::string name(w[0]);
    if (d.legend.count(name))
        return {n, "\"" + name + "\" is already in the legend on line " +
                       std::to_string(d.legendLines[name])};
    d.legend[name] = static_cast<uint8_t>(*v);
    d.legendLines[name] = n;
    return {};
}

SourceFault Parser::mapRow(int n, const Words& w) {
    if (w.size() != kColumns)
        return {n, "a map row has 10 cells; this one has " + std::to_string(w.size())};
    if (d.mapRows.size() == kRows) return {n, "the map has 32 rows; this is a 33rd"};
    // The names are not looked up yet, so the map may stand before the legend. The stored words
    // are views into the source text, which must stay alive until the assembly is done.
    d.mapRows.push_back({n, w});
    return {};
}

SourceFault Parser::colour(int n, const Words& w) {
    auto idx = w.size() == 3 && w[0] == "colour" ? number(w[1], 0, 15) : std::nullopt;
    if (!idx || w[2].size() != 6)
        return {n, "expected colour INDEX RRGGBB (index 0..15, hex red green blue)"};
    const auto i = static_cast<size_t>(*idx);
    if (d.colourLines[i])
        return {n, "colour " + std::to_string(i) + " is already given on line " +
                       std::to_string(d.colourLines[i])};
    for (size_t k = 0; k < 3; ++k) {
        auto b = hexPair(w[2].substr(2 * k, 2));
        if (!b) return {n, "\"" + std::string(w[2]) + "\" is not six hex digits"};
        // Three bytes per colour, red first: colour 5 with FF8000 puts 255, 128 and 0 at 15, 16
        // and 17.
        image.palette[3 * i + k] = *b;
    }
    d.colourLines[i] = n;
    return {};
}

SourceFault Parser::recordRelease(int n, const Words& w) {
    if (w[0] != "release") return {n, "a record holds a release line and its flight commands"};
    ReleaseDeclaration& r = d.records.back();
    auto t = w.size() == 4 ? number(w[1], -128, 127) : std::nullopt;
    auto h = w.size() == 4 && w[2] == "hp" ? number(w[3], -128, 255) : std::nullopt;
    if (!t || !h) return {n, "expected release TEMPLATE hp HITPOINTS"};
    // Negative numbers are stored as the byte with the same bits: -1 becomes 255. For the hit
    // points, -1 and 255 therefore give the same byte.
    r.templ = static_cast<uint8_t>(*t);
    r.hitPoints = static_cast<uint8_t>(*h);
    r.line = n;
    r.given = true;
    // From here on, line() hands everything but statements to this script, so a second release
    // line in the record does not come back here.
    release = &r;
    return {};
}

// A release line of a cell: the flight commands that follow are its script.
SourceFault Parser::cellRelease(int n, const Words& w) {
    release = nullptr;
    ReleaseDeclaration r;
    r.line = n;
    // Set by cellHeading, which has always run before a line can reach the Cell section.
    r.cell = cellNumber;
    auto t = w.size() == 4 ? number(w[1], -128, 127) : std::nullopt;
    auto h = w.size() == 4 && w[2] == "hp" ? number(w[3], -128, 255) : std::nullopt;
    if (!t || !h)
        return {n,
                "expected release TEMPLATE hp HITPOINTS (template -128..127, hit "
                "points 0..255), then the flight commands"};
    r.templ = static_cast<uint8_t>(*t);
    r.hitPoints = static_cast<uint8_t>(*h);
    d.cellReleases.push_back(std::move(r));
    // Taken after the push, because the script lines must go into the vector's element and not
    // into the local r.
    release = &d.cellReleases.back();
    return {};
}

}  // namespace

SourceFault compileMissionSource(std::string_view text, MissionImage& image) {
    // Clears what the caller's image held before, and must come before the parser starts writing
    // into it.
    image = MissionImage{};
    Parser p(image);
    const auto lines = sourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        if (const size_t hash = l.find('#'); hash != std::string_view::npos)
            l = trimmed(l.substr(0, hash));
        if (l.empty()) continue;
        // The comment is already cut off, so control characters inside it do no harm. Without the
        // cast, bytes from 0x80 up would be negative where char is signed, and would be refused as
        // control characters.
        for (char ch : l)
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
                return {static_cast<int>(i + 1), "unexpected " + describeChar(ch)};
        if (auto f = p.line(static_cast<int>(i + 1), words(l))) return f;
    }
    // Faults that only show across lines can be found here, as every declaration has now been
    // read.
    return assembleMission(p.d, image);
}

}  // namespace zk::tools
