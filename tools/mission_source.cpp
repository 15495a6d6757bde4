#include "tools/mission_source.h"

#include <algorithm>
#include <map>
#include <set>

#include "tools/mission_cells.h"
#include "tools/mission_words.h"
#include "tools/sprite_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

constexpr int kFirstCommand = kFirstScriptByte;

// ---------------------------------------------------------------------------------
// Flight scripts

struct ScriptCommand {
    int line = 0;
    std::vector<uint8_t> bytes;
    std::string jumpLabel;     // a jump whose target is a label, resolved after layout
    bool waitForTurn = false;  // a fire whose wait byte is the opcode of the next turn
    bool isTurn = false;
};

struct ScriptBuilder {
    std::vector<ScriptCommand> commands;
    std::map<std::string, int> labels;  // position of the next command
    std::map<std::string, int> labelLines;
    int size = 0;  // bytes so far

    void add(ScriptCommand c) {
        size += static_cast<int>(c.bytes.size());
        commands.push_back(std::move(c));
    }
};

const char* const kSyntaxFly = "fly FRAMES VX VY";
const char* const kSyntaxFire = "fire DIRECTIONS|aimed [speed S] wait FRAMES|turn";
const char* const kSyntaxTurn = "turn clockwise|counter-clockwise VX VY rate R time FRAMES";

SourceFault scriptLine(int lineNo, const std::vector<std::string_view>& w, ScriptBuilder& s) {
    auto fault = [&](const std::string& m) { return SourceFault{lineNo, m}; };
    auto signedArg = [&](size_t i) -> std::optional<uint8_t> {
        auto v = i < w.size() ? number(w[i], -128, 127) : std::nullopt;
        if (!v) return std::nullopt;
        return static_cast<uint8_t>(*v);
    };
    const std::string_view op = w[0];
    ScriptCommand c;
    c.line = lineNo;
    if (op.size() > 1 && op.back() == ':') {
        const std::string name(op.substr(0, op.size() - 1));
        if (w.size() != 1 || !isName(name))
            return fault("a label is a name followed by ':' on a line of its own");
        if (s.labels.count(name))
            return fault("label \"" + name + "\" is already defined on line " +
                         std::to_string(s.labelLines[name]));
        s.labels[name] = kFirstCommand + s.size;
        s.labelLines[name] = lineNo;
        return {};
    }
    if (op == "fly") {
        auto frames = w.size() == 4 ? number(w[1], 1, 127) : std::nullopt;
        auto vx = signedArg(2);
        auto vy = signedArg(3);
        if (!frames || !vx || !vy)
            return fault(std::string("expected ") + kSyntaxFly +
                         " (frames 1..127, velocities -128..127)");
        c.bytes = {static_cast<uint8_t>(*frames), *vx, *vy};
    } else if (op == "jump") {
        if (w.size() != 2) return fault("expected jump LABEL or jump POSITION");
        c.bytes = {0xFF, 0};
        if (auto pos = number(w[1], 0, 255)) {
            c.bytes[1] = static_cast<uint8_t>(*pos);
        } else if (isName(w[1])) {
            c.jumpLabel = std::string(w[1]);
        } else {
            return fault("jump: \"" + std::string(w[1]) +
                         "\" is neither a label nor a position 0..255");
        }
    } else if (op == "fire") {
        if (w.size() < 2) return fault(std::string("expected ") + kSyntaxFire);
        uint8_t mask = 0;
        if (w[1] != "aimed") {
            auto m = parseDirections(w[1]);
            if (!m)
                return fault("fire: \"" + std::string(w[1]) +
                             "\" is not 'aimed' or directions such as up+down-left");
            mask = *m;
        }
        std::optional<uint8_t> speed, wait;
        size_t i = 2;
        while (i < w.size()) {
            if (w[i] == "speed" && !speed && i + 1 < w.size()) {
                speed = signedArg(i + 1);
                if (!speed) return fault("fire: speed must be -128..127");
            } else if (w[i] == "wait" && !wait && !c.waitForTurn && i + 1 < w.size()) {
                if (w[i + 1] == "turn") {
                    c.waitForTurn = true;
                } else {
                    wait = signedArg(i + 1);
                    if (!wait) return fault("fire: wait must be -128..127 or 'turn'");
                }
            } else {
                return fault(std::string("expected ") + kSyntaxFire);
            }
            i += 2;
        }
        if (!wait && !c.waitForTurn) return fault("fire: the wait is missing");
        c.bytes = {0xFE, mask, speed.value_or(0), wait.value_or(0)};
    } else if (op == "turn") {
        uint8_t opcode;
        if (w.size() != 8 || w[4] != "rate" || w[6] != "time")
            return fault(std::string("expected ") + kSyntaxTurn);
        if (w[1] == "clockwise" || w[1] == "cw")
            opcode = 0xFD;
        else if (w[1] == "counter-clockwise" || w[1] == "ccw")
            opcode = 0xFC;
        else
            return fault("turn: \"" + std::string(w[1]) +
                         "\" is not clockwise or counter-clockwise");
        auto vx = signedArg(2);
        auto vy = signedArg(3);
        auto rate = signedArg(5);
        auto time = signedArg(7);
        if (!vx || !vy || !rate || !time)
            return fault("turn: velocities, rate and time must be -128..127");
        c.bytes = {opcode, *vx, *vy, *rate, *time};
        c.isTurn = true;
    } else if (op == "stop") {
        if (w.size() != 1) return fault("stop takes nothing");
        c.bytes = {0};
    } else if (op == "bytes") {
        if (w.size() < 2) return fault("bytes: give one or more numbers -128..255");
        for (size_t i = 1; i < w.size(); ++i) {
            auto v = number(w[i], -128, 255);
            if (!v) return fault("bytes: \"" + std::string(w[i]) + "\" is not -128..255");
            c.bytes.push_back(static_cast<uint8_t>(*v));
        }
    } else {
        return fault("\"" + std::string(op) +
                     "\" is not a flight command (fly, jump, fire, turn, stop, bytes, LABEL:)");
    }
    s.add(std::move(c));
    return {};
}

// Lays the commands out from byte 2 on; the rest of the 40 bytes stays 0.
SourceFault finishScript(ScriptBuilder& s, int releaseLine, std::array<uint8_t, 40>& out) {
    if (kFirstCommand + s.size > static_cast<int>(kScriptBytes))
        return {releaseLine,
                "the flight script takes " + std::to_string(s.size) + " bytes; 38 fit"};
    int pos = kFirstCommand;
    for (size_t i = 0; i < s.commands.size(); ++i) {
        ScriptCommand& c = s.commands[i];
        if (!c.jumpLabel.empty()) {
            auto it = s.labels.find(c.jumpLabel);
            if (it == s.labels.end())
                return {c.line, "jump: no label \"" + c.jumpLabel + "\" in this script"};
            c.bytes[1] = static_cast<uint8_t>(it->second);
        }
        if (c.waitForTurn) {
            if (i + 1 >= s.commands.size() || !s.commands[i + 1].isTurn)
                return {c.line, "fire ... wait turn: the next command must be a turn"};
            c.bytes[3] = s.commands[i + 1].bytes[0];
        }
        for (uint8_t b : c.bytes) out[static_cast<size_t>(pos++)] = b;
    }
    return {};
}

// ---------------------------------------------------------------------------------
// Compiling

const std::set<std::string_view> kStatements = {"legend", "map",         "palette", "cell",
                                                "record", "cmap-header", "tail",    "length"};

enum class Section { None, Legend, Map, Palette, Cell, Record };

struct CellDeclaration {
    int line = 0;
    std::optional<long> target, parts, hp, link, dirs, speed, shot, rate, missile;
    bool linked = false;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> shape;
    int shapeLine = 0;
};

struct ReleaseDeclaration {
    int line = 0;
    bool given = false;  // a record's release line has been read
    int cell = 0;        // the cell or record number
    uint8_t templ = 0, hitPoints = 0;
    ScriptBuilder script;
};

struct Parser {
    MissionImage& image;
    explicit Parser(MissionImage& im) : image(im) {}

    std::map<std::string, uint8_t> legend;
    std::map<std::string, int> legendLines;
    std::vector<std::pair<int, std::vector<std::string_view>>> mapRows;
    int mapLine = 0, paletteLine = 0, legendLine = 0;
    std::array<int, 16> colourLines{};
    std::map<int, CellDeclaration> cells;
    std::vector<ReleaseDeclaration> cellReleases;
    std::vector<ReleaseDeclaration> records;
    int headerLine = 0, tailLine = 0, lengthLine = 0;
    std::optional<size_t> length;

    Section section = Section::None;
    CellDeclaration* cell = nullptr;
    int cellNumber = 0;
    ReleaseDeclaration* release = nullptr;  // the script being written, if any
    bool inRecord = false;

    SourceFault statement(int n, const std::vector<std::string_view>& w);
    SourceFault cellWords(int n, const std::vector<std::string_view>& w);
    SourceFault line(int n, const std::vector<std::string_view>& w);
    SourceFault finish();
};

SourceFault Parser::statement(int n, const std::vector<std::string_view>& w) {
    auto fault = [&](const std::string& m) { return SourceFault{n, m}; };
    const std::string_view k = w[0];
    release = nullptr;
    cell = nullptr;
    auto once = [&](int& seen, const char* what) -> SourceFault {
        if (seen)
            return fault(std::string(what) + " is given twice (first on line " +
                         std::to_string(seen) + ")");
        seen = n;
        return {};
    };
    if (k == "legend" || k == "map" || k == "palette") {
        if (w.size() != 1) return fault("\"" + std::string(k) + "\" stands on a line of its own");
        if (k == "legend") {
            if (auto f = once(legendLine, "the legend")) return f;
            section = Section::Legend;
        } else if (k == "map") {
            if (auto f = once(mapLine, "the map")) return f;
            section = Section::Map;
        } else {
            if (auto f = once(paletteLine, "the palette")) return f;
            section = Section::Palette;
        }
        return {};
    }
    if (k == "cell") {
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
            return fault("expected cell COLUMN,ROW (column 0..9, row 0..31), e.g. cell 4,29");
        const int c = row * kColumns + column + 1;
        auto [it, fresh] = cells.try_emplace(c);
        if (!fresh)
            return fault(cellName(c) + " already has a block on line " +
                         std::to_string(it->second.line));
        it->second.line = n;
        cell = &it->second;
        cellNumber = c;
        section = Section::Cell;
        return {};
    }
    if (k == "record") {
        auto v = w.size() == 2 ? number(w[1], 0, 65535) : std::nullopt;
        if (!v) return fault("expected record CELL (the cell number as stored, 0..65535)");
        records.push_back({});
        records.back().line = n;
        records.back().cell = static_cast<int>(*v);
        section = Section::Record;
        return {};
    }
    section = Section::None;
    if (k == "cmap-header") {
        if (auto f = once(headerLine, "cmap-header")) return f;
        if (w.size() != 9) return fault("cmap-header takes eight bytes in hex");
        for (size_t i = 0; i < 8; ++i) {
            auto b = hexPair(w[i + 1]);
            if (!b)
                return fault("cmap-header: \"" + std::string(w[i + 1]) + "\" is not a hex byte");
            image.chunkHeader[i] = *b;
        }
        return {};
    }
    if (k == "tail") {
        if (auto f = once(tailLine, "tail")) return f;
        if (w.size() < 2 || w.size() > kRecordSize) return fault("tail takes 1 to 41 bytes in hex");
        for (size_t i = 1; i < w.size(); ++i) {
            auto b = hexPair(w[i]);
            if (!b) return fault("tail: \"" + std::string(w[i]) + "\" is not a hex byte");
            image.tail.push_back(*b);
        }
        return {};
    }
    // length
    if (auto f = once(lengthLine, "length")) return f;
    auto v = w.size() == 2 ? number(w[1], 0, static_cast<long>(kRecordsAt) - 1) : std::nullopt;
    if (!v) return fault("length takes a file length 0..2935 (a file cut short)");
    length = static_cast<size_t>(*v);
    return {};
}

SourceFault Parser::cellWords(int n, const std::vector<std::string_view>& w) {
    auto fault = [&](const std::string& m) { return SourceFault{n, m}; };
    CellDeclaration& c = *cell;
    size_t i = 0;
    auto valueOf = [&](std::optional<long>& slot, const char* key, long lo,
                       long hi) -> SourceFault {
        if (slot) return fault(std::string(key) + " is given twice for this cell");
        auto v = i + 1 < w.size() ? number(w[i + 1], lo, hi) : std::nullopt;
        if (!v)
            return fault(std::string(key) + " takes a number " + std::to_string(lo) + ".." +
                         std::to_string(hi));
        slot = *v;
        i += 2;
        return {};
    };
    while (i < w.size()) {
        const std::string_view k = w[i];
        SourceFault f;
        if (k == "target") {
            f = valueOf(c.target, "target", 1, 127);
        } else if (k == "parts") {
            f = valueOf(c.parts, "parts", 1, 127);
        } else if (k == "hp") {
            f = valueOf(c.hp, "hp", -128, 127);
        } else if (k == "link") {
            f = valueOf(c.link, "link", 0, 65535);
        } else if (k == "speed") {
            f = valueOf(c.speed, "speed", 0, 255);
        } else if (k == "shot") {
            f = valueOf(c.shot, "shot", 0, 255);
        } else if (k == "rate") {
            f = valueOf(c.rate, "rate", 0, 255);
        } else if (k == "linked") {
            c.linked = true;
            ++i;
        } else if (k == "missile") {
            if (c.missile) return fault("missile is given twice for this cell");
            auto v = i + 1 < w.size() ? number(w[i + 1], 1, 255) : std::nullopt;
            c.missile = v.value_or(1);
            i += v ? 2 : 1;
        } else if (k == "turret") {
            if (c.dirs) return fault("turret is given twice for this cell");
            auto v = i + 1 < w.size() ? parseDirections(w[i + 1]) : std::nullopt;
            if (!v)
                return fault(
                    "turret takes directions joined by '+' (up-left, up-right, "
                    "down-left, down-right, up, down, left, right) or 'all'");
            c.dirs = *v;
            i += 2;
        } else if (k == "size") {
            if (c.size || c.shape) return fault("the target's size or shape is given twice");
            int wd = 0, ht = 0;
            if (i + 1 < w.size()) {
                const std::string_view a = w[i + 1];
                const size_t x = a.find('x');
                if (x != std::string_view::npos) {
                    wd = static_cast<int>(number(a.substr(0, x), 1, 3).value_or(0));
                    ht = static_cast<int>(number(a.substr(x + 1), 1, 3).value_or(0));
                }
            }
            if (!wd || !ht) return fault("size takes WIDTHxHEIGHT, each 1..3 cells, e.g. 3x2");
            c.size = std::pair{wd, ht};
            c.shapeLine = n;
            i += 2;
        } else if (k == "shape") {
            if (c.size || c.shape) return fault("the target's size or shape is given twice");
            if (i + 1 >= w.size()) return fault("shape takes rows of 'x' and '.' joined by '/'");
            c.shape = std::string(w[i + 1]);
            c.shapeLine = n;
            i += 2;
        } else if (k == "release") {
            if (i != 0) return fault("release starts a line of its own");
            release = nullptr;
            ReleaseDeclaration r;
            r.line = n;
            r.cell = cellNumber;
            auto t = w.size() == 4 ? number(w[1], -128, 127) : std::nullopt;
            auto h = w.size() == 4 && w[2] == "hp" ? number(w[3], -128, 255) : std::nullopt;
            if (!t || !h)
                return fault(
                    "expected release TEMPLATE hp HITPOINTS (template -128..127, hit "
                    "points 0..255), then the flight commands");
            r.templ = static_cast<uint8_t>(*t);
            r.hitPoints = static_cast<uint8_t>(*h);
            cellReleases.push_back(std::move(r));
            release = &cellReleases.back();
            return {};
        } else {
            return fault("\"" + std::string(k) +
                         "\" is not a cell property (target, linked, size, shape, parts, hp, "
                         "link, turret, speed, shot, missile, rate, release)");
        }
        if (f) return f;
    }
    return {};
}

SourceFault Parser::line(int n, const std::vector<std::string_view>& w) {
    auto fault = [&](const std::string& m) { return SourceFault{n, m}; };
    if (kStatements.count(w[0])) return statement(n, w);
    if (release) return scriptLine(n, w, release->script);
    switch (section) {
        case Section::None:
            return fault("\"" + std::string(w[0]) +
                         "\" is outside any section (legend, map, palette, cell, record)");
        case Section::Legend: {
            auto v = w.size() == 2 ? number(w[1], 0, 254) : std::nullopt;
            if (!v || !isName(w[0]) || w[0] == "..")
                return fault(
                    "expected NAME BLOCK: a name of up to 8 letters, digits, '-' or '_' "
                    "and a block 0..254");
            const std::string name(w[0]);
            if (legend.count(name))
                return fault("\"" + name + "\" is already in the legend on line " +
                             std::to_string(legendLines[name]));
            legend[name] = static_cast<uint8_t>(*v);
            legendLines[name] = n;
            return {};
        }
        case Section::Map:
            if (w.size() != kColumns)
                return fault("a map row has 10 cells; this one has " + std::to_string(w.size()));
            if (mapRows.size() == kRows) return fault("the map has 32 rows; this is a 33rd");
            mapRows.push_back({n, w});
            return {};
        case Section::Palette: {
            auto idx = w.size() == 3 && w[0] == "colour" ? number(w[1], 0, 15) : std::nullopt;
            if (!idx || w[2].size() != 6)
                return fault("expected colour INDEX RRGGBB (index 0..15, hex red green blue)");
            const auto i = static_cast<size_t>(*idx);
            if (colourLines[i])
                return fault("colour " + std::to_string(i) + " is already given on line " +
                             std::to_string(colourLines[i]));
            for (size_t k = 0; k < 3; ++k) {
                auto b = hexPair(w[2].substr(2 * k, 2));
                if (!b) return fault("\"" + std::string(w[2]) + "\" is not six hex digits");
                image.palette[3 * i + k] = *b;
            }
            colourLines[i] = n;
            return {};
        }
        case Section::Cell:
            return cellWords(n, w);
        case Section::Record: {
            if (w[0] != "release")
                return fault("a record holds a release line and its flight commands");
            ReleaseDeclaration& r = records.back();
            auto t = w.size() == 4 ? number(w[1], -128, 127) : std::nullopt;
            auto h = w.size() == 4 && w[2] == "hp" ? number(w[3], -128, 255) : std::nullopt;
            if (!t || !h) return fault("expected release TEMPLATE hp HITPOINTS");
            r.templ = static_cast<uint8_t>(*t);
            r.hitPoints = static_cast<uint8_t>(*h);
            r.line = n;
            r.given = true;
            release = &r;
            return {};
        }
    }
    return {};
}

SourceFault Parser::finish() {
    // The map.
    if (!mapLine) return {0, "there is no map"};
    if (mapRows.size() != kRows)
        return {mapLine, "the map has " + std::to_string(mapRows.size()) + " rows; it needs 32"};
    for (size_t r = 0; r < mapRows.size(); ++r) {
        const auto& [n, w] = mapRows[r];
        for (size_t k = 0; k < w.size(); ++k) {
            uint8_t block = kNone;
            if (w[k] != "..") {
                auto it = legend.find(std::string(w[k]));
                if (it == legend.end())
                    return {n, "\"" + std::string(w[k]) + "\" is not in the legend"};
                block = it->second;
            }
            image.cellBlock[r * kColumns + k] = block;
        }
    }
    // The palette.
    if (!paletteLine) return {0, "there is no palette"};
    for (size_t i = 0; i < 16; ++i)
        if (!colourLines[i])
            return {paletteLine, "colour " + std::to_string(i) + " is missing from the palette"};

    // Cells: first what each says of itself, then the targets claim their other cells.
    std::map<int, int> claimedBy;  // part cell -> master cell
    for (auto& entry : cells) {
        // Named copies, not structured bindings: the lambda below captures them.
        const int c = entry.first;
        auto& s = entry.second;
        const size_t i = static_cast<size_t>(c - 1);
        auto fault = [&](const std::string& m) {
            return SourceFault{s.line, cellName(c) + ": " + m};
        };
        if (!s.target && (s.linked || s.size || s.shape || s.parts))
            return fault("linked, size, shape and parts belong to a target");
        if (s.target && (s.hp || s.link))
            return fault(
                "a target sets the cell's hit points and link itself; hp and link are "
                "for cells that are not declared as targets");
        image.cellShotDirs[i] = static_cast<uint8_t>(s.dirs.value_or(0));
        image.cellShotSpeed[i] = static_cast<uint8_t>(s.speed.value_or(0));
        image.cellShotTemplate[i] = static_cast<uint8_t>(s.shot.value_or(0));
        image.cellRate[i] = static_cast<uint8_t>(s.rate.value_or(0));
        image.cellMissile[i] = static_cast<uint8_t>(s.missile.value_or(0));
        image.cellHitPoints[i] = static_cast<uint8_t>(s.hp.value_or(0));
        image.cellLink[i] = static_cast<uint16_t>(s.link.value_or(0));
        if (!s.target) continue;

        // The shape, as offsets from the master.
        std::vector<std::pair<int, int>> offsets;  // column, row
        if (s.shape) {
            int y = 0;
            size_t start = 0;
            const std::string& m = *s.shape;
            while (start <= m.size()) {
                size_t end = m.find('/', start);
                if (end == std::string::npos) end = m.size();
                const std::string row = m.substr(start, end - start);
                if (y > 2 || row.size() > 3 || row.find_first_not_of("x.") != std::string::npos)
                    return {s.shapeLine,
                            "shape: at most three rows of at most three 'x' or '.' "
                            "joined by '/', e.g. xxx/x.."};
                for (size_t x = 0; x < row.size(); ++x)
                    if (row[x] == 'x') offsets.push_back({static_cast<int>(x), y});
                ++y;
                start = end + 1;
            }
            if (offsets.empty() || offsets.front() != std::pair{0, 0})
                return {s.shapeLine,
                        "shape: the top-left cell is the target's master and must "
                        "be 'x'"};
        } else {
            const auto [wd, ht] = s.size.value_or(std::pair{1, 1});
            for (int y = 0; y < ht; ++y)
                for (int x = 0; x < wd; ++x) offsets.push_back({x, y});
        }
        if (offsets.size() == 1 && s.parts)
            return fault("parts belongs to a target of several cells");
        const bool several = offsets.size() > 1;
        image.cellHitPoints[i] = static_cast<uint8_t>(*s.target);
        image.cellLink[i] = static_cast<uint16_t>(several || s.linked ? c : 0);
        for (const auto& [x, y] : offsets) {
            if (x == 0 && y == 0) continue;
            if (columnOf(c) + x >= kColumns || rowOf(c) + y >= kRows)
                return {s.shapeLine,
                        cellName(c) + ": the target reaches past the " +
                            std::string(columnOf(c) + x >= kColumns ? "right" : "bottom") +
                            " edge of the map"};
            const int p = c + y * kColumns + x;
            if (auto it = claimedBy.find(p); it != claimedBy.end())
                return {s.shapeLine, cellName(c) + ": the target overlaps the target of cell " +
                                         std::to_string(it->second) + " at " + cellName(p)};
            if (auto it = cells.find(p);
                it != cells.end() && (it->second.target || it->second.hp || it->second.link))
                return {s.shapeLine, cellName(c) + ": the target takes in " + cellName(p) +
                                         ", which has hit points or a link of its own on line " +
                                         std::to_string(it->second.line)};
            claimedBy[p] = c;
        }
    }
    for (const auto& [p, m] : claimedBy) {
        const size_t i = static_cast<size_t>(p - 1);
        image.cellHitPoints[i] = static_cast<uint8_t>(cells[m].parts.value_or(*cells[m].target));
        image.cellLink[i] = static_cast<uint16_t>(m);
    }

    // Flight records: written in ascending cell order from the cells' releases, or as
    // given when the source lists the records one by one.
    if (!cellReleases.empty() && !records.empty())
        return {records.front().line,
                "a source gives its flight scripts either in the cells' "
                "release lines or as records, not both (the release on "
                "line " +
                    std::to_string(cellReleases.front().line) + ")"};
    auto build = [&](ReleaseDeclaration& r) -> SourceFault {
        FlightRecord rec;
        rec.cell = static_cast<uint16_t>(r.cell);
        rec.bytes[0] = r.templ;
        rec.bytes[1] = r.hitPoints;
        if (auto f = finishScript(r.script, r.line, rec.bytes)) return f;
        image.records.push_back(rec);
        return {};
    };
    std::sort(
        cellReleases.begin(), cellReleases.end(),
        [](const ReleaseDeclaration& a, const ReleaseDeclaration& b) { return a.cell < b.cell; });
    for (ReleaseDeclaration& r : cellReleases)
        if (auto f = build(r)) return f;
    for (ReleaseDeclaration& r : records) {
        if (!r.given) return {r.line, "the record has no release line"};
        if (auto f = build(r)) return f;
    }

    if (length) {
        if (!image.records.empty() || !image.tail.empty())
            return {lengthLine,
                    "a file cut short before its flight records holds no records "
                    "and no tail"};
        image.length = length;
    }
    return {};
}

}  // namespace

SourceFault compileMissionSource(std::string_view text, MissionImage& image) {
    image = MissionImage{};
    Parser p(image);
    const auto lines = sourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        if (const size_t hash = l.find('#'); hash != std::string_view::npos)
            l = trimmed(l.substr(0, hash));
        if (l.empty()) continue;
        for (char ch : l)
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
                return {static_cast<int>(i + 1), "unexpected " + describeChar(ch)};
        if (auto f = p.line(static_cast<int>(i + 1), words(l))) return f;
    }
    return p.finish();
}

namespace {

bool isSourceName(const std::filesystem::path& path) {
    return path.extension() == ".txt";
}

}  // namespace

std::optional<std::vector<uint8_t>> readMissionOrSource(const std::filesystem::path& path,
                                                        std::string* fault) {
    const bool source = isSourceName(path);
    auto bytes = source ? readSource(path, fault) : readDataFile(path, fault);
    if (!bytes || !source) return bytes;
    MissionImage image;
    const std::string text(bytes->begin(), bytes->end());
    if (SourceFault f = compileMissionSource(text, image)) {
        if (fault) *fault = located(path.string(), f);
        return std::nullopt;
    }
    return writeMissionImage(image);
}

std::optional<std::vector<uint8_t>> readBankOrSource(const std::filesystem::path& path,
                                                     std::string* fault) {
    const bool source = isSourceName(path);
    auto bytes = source ? readSource(path, fault) : readDataFile(path, fault);
    if (!bytes || !source) return bytes;
    std::vector<uint8_t> bank;
    const std::string text(bytes->begin(), bytes->end());
    if (SourceFault f = compileSpriteSource(text, bank)) {
        if (fault) *fault = located(path.string(), f);
        return std::nullopt;
    }
    return bank;
}

}  // namespace zk::tools