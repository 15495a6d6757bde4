#include "tools/mission_writer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tools/mission_cells.h"
#include "tools/mission_script_writer.h"
#include "tools/mission_targets.h"
#include "tools/mission_words.h"

namespace zk::tools {

namespace {

std::string padded(std::string s, size_t w) {
    s.resize(std::max(w, s.size()), ' ');
    return s;
}

std::string blockName(int b) {
    return "t" + std::to_string(b);
}

std::string joined(const std::string& a, const std::string& b) {
    return a + (a.empty() ? "" : " ") + b;
}

// The blocks the map uses, each named in the legend, and the width a map column needs.
struct Legend {
    std::set<int> used;
    size_t width = 2;
};

Legend legendOf(const MissionImage& im) {
    Legend l;
    for (uint8_t b : im.cellBlock)
        if (b != kNone) l.used.insert(b);
    for (int b : l.used) l.width = std::max(l.width, std::to_string(b).size() + 1);
    return l;
}

void writeLegend(const Legend& legend, std::string& out) {
    out += "\nlegend\n";
    for (int b : legend.used)
        out += "  " + padded(blockName(b), legend.width) + " " + std::to_string(b) + "\n";
}

void writeMap(const MissionImage& im, const Legend& legend, std::string& out) {
    out += "\nmap\n  # ";
    for (int k = 0; k < kColumns; ++k)
        out += (k ? " " : "") + padded(std::to_string(k), legend.width);
    while (out.back() == ' ') out.pop_back();
    out += "\n";
    for (int r = 0; r < kRows; ++r) {
        std::string row = "    ";
        for (int k = 0; k < kColumns; ++k) {
            const uint8_t b = im.cellBlock[static_cast<size_t>(r * kColumns + k)];
            row += (k ? " " : "") + padded(b == kNone ? ".." : blockName(b), legend.width);
        }
        while (row.back() == ' ') row.pop_back();
        out += row + "  # " + std::to_string(r) + "\n";
    }
}

void writePalette(const MissionImage& im, std::string& out) {
    out += "\npalette\n";
    for (size_t i = 0; i < 16; ++i)
        out += "  colour " + padded(std::to_string(i), 2) + " " + hexByte(im.palette[3 * i]) +
               hexByte(im.palette[3 * i + 1]) + hexByte(im.palette[3 * i + 2]) + "\n";
}

// Flight records go with their cells when they come one per cell in ascending order,
// as the compiler writes them; otherwise one by one, exactly as stored.
bool recordsPerCell(const MissionImage& im) {
    for (size_t i = 0; i < im.records.size(); ++i) {
        const int c = im.records[i].cell;
        if (c < 1 || c > kMissionCells || (i && c <= im.records[i - 1].cell)) return false;
    }
    return true;
}

void writeRelease(const FlightRecord& r, std::string& out) {
    out += "  release " + signedText(r.bytes[0]) + " hp " + std::to_string(r.bytes[1]) + "\n";
    formatScript(r.bytes, "    ", out);
}

// The line that declares a cell's hit points and link: as a target, as raw numbers, or
// none (a part of a target, or a cell without either).
std::optional<std::string> hitPointsLine(const MissionImage& im, const MissionTargets& targets,
                                         int c) {
    auto hpOf = [&](int k) { return signedByte(im.cellHitPoints[static_cast<size_t>(k - 1)]); };
    const int link = im.cellLink[static_cast<size_t>(c - 1)];
    if (auto t = targets.byMaster.find(c); t != targets.byMaster.end()) {
        std::string l = "target " + std::to_string(hpOf(c));
        const TargetShape& s = t->second;
        if (s.parts.empty() && link == c) l += " linked";
        if (!s.parts.empty()) {
            l += s.rectangle ? " size " + std::to_string(s.width) + "x" + std::to_string(s.height)
                             : " shape " + s.mask;
            if (hpOf(s.parts.front()) != hpOf(c))
                l += " parts " + std::to_string(hpOf(s.parts.front()));
        }
        return l;
    }
    if (targets.partCells.count(c) || (!hpOf(c) && !link)) return std::nullopt;
    std::string l;
    if (hpOf(c)) l += "hp " + std::to_string(hpOf(c));
    if (link) l = joined(l, "link " + std::to_string(link));
    return l;
}

// Every property line of a cell but its release, in the order the source lists them.
std::vector<std::string> cellLines(const MissionImage& im, const MissionTargets& targets, int c) {
    const size_t i = static_cast<size_t>(c - 1);
    std::vector<std::string> lines;
    if (auto l = hitPointsLine(im, targets, c)) lines.push_back(*l);
    std::string gun;
    if (im.cellShotDirs[i]) gun += "turret " + directionNames(im.cellShotDirs[i]);
    if (im.cellShotSpeed[i]) gun = joined(gun, "speed " + std::to_string(im.cellShotSpeed[i]));
    if (im.cellShotTemplate[i]) gun = joined(gun, "shot " + std::to_string(im.cellShotTemplate[i]));
    if (!gun.empty()) lines.push_back(gun);
    if (im.cellMissile[i])
        lines.push_back(im.cellMissile[i] == 1 ? "missile"
                                               : "missile " + std::to_string(im.cellMissile[i]));
    if (im.cellRate[i]) lines.push_back("rate " + std::to_string(im.cellRate[i]));
    return lines;
}

// A block for every cell that holds more than its block, releases (when they go with
// their cells) included.
void writeCells(const MissionImage& im, bool perCell, std::string& out) {
    std::map<int, const FlightRecord*> releases;
    if (perCell)
        for (const FlightRecord& r : im.records) releases[r.cell] = &r;
    const MissionTargets targets = findTargets(im);
    for (int c = 1; c <= kMissionCells; ++c) {
        const std::vector<std::string> lines = cellLines(im, targets, c);
        auto rel = releases.find(c);
        if (lines.empty() && rel == releases.end()) continue;
        out += "\ncell " + std::to_string(columnOf(c)) + "," + std::to_string(rowOf(c)) + "  # " +
               std::to_string(c) + "\n";
        for (const std::string& l : lines) out += "  " + l + "\n";
        if (rel != releases.end()) writeRelease(*rel->second, out);
    }
}

void writeRecords(const MissionImage& im, std::string& out) {
    out += "\n# The flight records, one by one in the order the file stores them.\n";
    for (const FlightRecord& r : im.records) {
        out += "\nrecord " + std::to_string(r.cell) + "\n";
        writeRelease(r, out);
    }
}

// The chunk header when it is not the usual one, the bytes after the last record, and
// the length of a file cut short.
void writeOddBytes(const MissionImage& im, std::string& out) {
    const MissionImage plain;
    const bool oddHeader = im.chunkHeader != plain.chunkHeader;
    if (!oddHeader && im.tail.empty() && !im.length) return;
    out += "\n# Bytes of this file that a mission source does not otherwise hold.\n";
    if (oddHeader) {
        out += "cmap-header";
        for (uint8_t b : im.chunkHeader) out += " " + hexByte(b);
        out += "\n";
    }
    if (!im.tail.empty()) {
        out += "tail";
        for (uint8_t b : im.tail) out += " " + hexByte(b);
        out += "\n";
    }
    if (im.length) out += "length " + std::to_string(*im.length) + "\n";
}

}  // namespace

std::string decompileMission(const MissionImage& im) {
    std::string out;
    out += "# Mission source. Build it with: zandork-data mission-compile SOURCE OUT\n";
    const Legend legend = legendOf(im);
    writeLegend(legend, out);
    writeMap(im, legend, out);
    writePalette(im, out);
    const bool perCell = recordsPerCell(im);
    writeCells(im, perCell, out);
    if (!perCell) writeRecords(im, out);
    writeOddBytes(im, out);
    return out;
}

}  // namespace zk::tools
