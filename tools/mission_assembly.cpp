/*
 * Lays the parsed declarations into the mission image in fixed steps: map, palette check, cells,
 * flight records, length. Each step returns the first fault it meets and the later ones do not
 * run, so after a fault the image is only partly filled. Cells take two passes, because a target
 * also sets values in cells that may have declarations of their own. The length comes last, as it
 * is judged against the records already placed.
 */
#include "tools/mission_assembly.h"

#include <algorithm>

#include "tools/mission_cells.h"

namespace zk::tools {

namespace {

using Offsets = std::vector<std::pair<int, int>>;  // column, row from the master

// Turns each word of the map into a block number through the legend. A row must hold no more than
// kColumns words, since k runs straight into the image's index.
SourceFault placeMap(const MissionDeclarations& d, MissionImage& image) {
    if (!d.mapLine) return {0, "there is no map"};
    if (d.mapRows.size() != kRows)
        return {d.mapLine,
                "the map has " + std::to_string(d.mapRows.size()) + " rows; it needs 32"};
    for (size_t r = 0; r < d.mapRows.size(); ++r) {
        const auto& [n, w] = d.mapRows[r];
        for (size_t k = 0; k < w.size(); ++k) {
            uint8_t block = kNone;
            // ".." means no block and is handled before the lookup, so it needs no entry in the
            // legend.
            if (w[k] != "..") {
                auto it = d.legend.find(std::string(w[k]));
                if (it == d.legend.end())
                    return {n, "\"" + std::string(w[k]) + "\" is not in the legend"};
                block = it->second;
            }
            // The arrays are indexed by cell number less one: with 10 columns, row 2 and column 3
            // is cell 24, stored at index 23.
            image.cellBlock[r * kColumns + k] = block;
        }
    }
    return {};
}

SourceFault checkPalette(const MissionDeclarations& d) {
    if (!d.paletteLine) return {0, "there is no palette"};
    // A missing colour has no line of its own, so the fault points at the palette's line.
    for (size_t i = 0; i < 16; ++i)
        if (!d.colourLines[i])
            return {d.paletteLine, "colour " + std::to_string(i) + " is missing from the palette"};
    return {};
}

// The cells of a target as offsets from its master: its shape, or its size (1x1 when
// neither is given).
SourceFault targetOffsets(const CellDeclaration& s, Offsets& offsets) {
    // A size gives a full rectangle row by row, so its first offset is the master: 2x1 gives (0,0)
    // and (1,0).
    if (!s.shape) {
        const auto [wd, ht] = s.size.value_or(std::pair{1, 1});
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < wd; ++x) offsets.push_back({x, y});
        return {};
    }
    int y = 0;
    size_t start = 0;
    const std::string& m = *s.shape;
    // Splits at '/'. For "xxx/x.." the rows are "xxx" and "x..", giving (0,0), (1,0), (2,0) and
    // (0,1). The test is <= so that an empty row after a closing '/' still counts as a row.
    while (start <= m.size()) {
        size_t end = m.find('/', start);
        if (end == std::string::npos) end = m.size();
        const std::string row = m.substr(start, end - start);
        // y counts from 0, so y > 2 refuses a fourth row. An empty row passes and adds no cells.
        if (y > 2 || row.size() > 3 || row.find_first_not_of("x.") != std::string::npos)
            return {s.shapeLine,
                    "shape: at most three rows of at most three 'x' or '.' "
                    "joined by '/', e.g. xxx/x.."};
        // A '.' is a gap: that cell is not claimed and keeps its own values.
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == 'x') offsets.push_back({static_cast<int>(x), y});
        ++y;
        start = end + 1;
    }
    // Offsets are gathered row by row from the left, so the first is (0,0) exactly when the
    // top-left cell is 'x'. The empty test must precede front().
    if (offsets.empty() || offsets.front() != std::pair{0, 0})
        return {s.shapeLine,
                "shape: the top-left cell is the target's master and must "
                "be 'x'"};
    return {};
}

// The values a cell declares of itself; a target's hit points and link come later.
SourceFault placeCellValues(int c, const CellDeclaration& s, MissionImage& image) {
    auto fault = [&](const std::string& m) { return SourceFault{s.line, cellName(c) + ": " + m}; };
    if (!s.target && (s.linked || s.size || s.shape || s.parts))
        return fault("linked, size, shape and parts belong to a target");
    // placeTarget writes hit points and link over whatever stands there, so a value given here as
    // well would be lost without notice.
    if (s.target && (s.hp || s.link))
        return fault(
            "a target sets the cell's hit points and link itself; hp and link are "
            "for cells that are not declared as targets");
    const size_t i = static_cast<size_t>(c - 1);
    // A property that was not declared is stored as 0.
    image.cellShotDirs[i] = static_cast<uint8_t>(s.dirs.value_or(0));
    image.cellShotSpeed[i] = static_cast<uint8_t>(s.speed.value_or(0));
    image.cellShotTemplate[i] = static_cast<uint8_t>(s.shot.value_or(0));
    image.cellRate[i] = static_cast<uint8_t>(s.rate.value_or(0));
    image.cellMissile[i] = static_cast<uint8_t>(s.missile.value_or(0));
    // Negative hit points are stored as a signed byte: -5 becomes 251.
    image.cellHitPoints[i] = static_cast<uint8_t>(s.hp.value_or(0));
    image.cellLink[i] = static_cast<uint16_t>(s.link.value_or(0));
    return {};
}

// A target's master takes its hit points and link, and its other cells are claimed for
// it: each on the map, claimed by no other target, and declaring nothing of its own
// that the target would overwrite.
SourceFault placeTarget(const MissionDeclarations& d, int c, const CellDeclaration& s,
                        MissionImage& image, std::map<int, int>& claimedBy) {
    Offsets offsets;
    if (auto f = targetOffsets(s, offsets)) return f;
    // parts sets the hit points of the cells other than the master, and a target of one cell has
    // none.
    if (offsets.size() == 1 && s.parts)
        return {s.line, cellName(c) + ": parts belongs to a target of several cells"};
    const size_t i = static_cast<size_t>(c - 1);
    const bool several = offsets.size() > 1;
    // s.target must be set; placeCells calls this only for cells that declare one.
    image.cellHitPoints[i] = static_cast<uint8_t>(*s.target);
    // A target of several cells has its master link to itself. A single cell links to itself only
    // when declared linked, otherwise its link is 0.
    image.cellLink[i] = static_cast<uint16_t>(several || s.linked ? c : 0);
    for (const auto& [x, y] : offsets) {
        // The master is skipped because its own target declaration would be taken for a conflict
        // further down.
        if (x == 0 && y == 0) continue;
        // Checked before the cell number is worked out: one step right of cell 10 would give 11,
        // which is on the map but is the first cell of the next row.
        if (columnOf(c) + x >= kColumns || rowOf(c) + y >= kRows)
            return {s.shapeLine, cellName(c) + ": the target reaches past the " +
                                     std::string(columnOf(c) + x >= kColumns ? "right" : "bottom") +
                                     " edge of the map"};
        // For master 12 and offset (1,1), with 10 columns, this is 12 + 10 + 1 = cell 23.
        const int p = c + y * kColumns + x;
        if (auto it = claimedBy.find(p); it != claimedBy.end())
            return {s.shapeLine, cellName(c) + ": the target overlaps the target of cell " +
                                     std::to_string(it->second) + " at " + cellName(p)};
        // Only a target, hp or link stands in the way. A claimed cell may still declare a turret,
        // a missile or a rate, and these are kept.
        if (auto it = d.cells.find(p);
            it != d.cells.end() && (it->second.target || it->second.hp || it->second.link))
            return {s.shapeLine, cellName(c) + ": the target takes in " + cellName(p) +
                                     ", which has hit points or a link of its own on line " +
                                     std::to_string(it->second.line)};
        // Only the claim is noted here. Were the values written now, placeCellValues could later
        // reach cell p and reset its hit points and link to 0.
        claimedBy[p] = c;
    }
    return {};
}

// Cells: first what each says of itself, then the targets claim their other cells, which
// take the target's parts value (or its own hit points) and link to its master.
SourceFault placeCells(MissionDeclarations& d, MissionImage& image) {
    std::map<int, int> claimedBy;  // part cell -> master cell
    for (const auto& [c, s] : d.cells) {
        if (auto f = placeCellValues(c, s, image)) return f;
        if (!s.target) continue;
        if (auto f = placeTarget(d, c, s, image, claimedBy)) return f;
    }
    // Runs once all cells have stored their own values. A 2x1 target at cell 12 with target 20 and
    // parts 5 leaves 20 in cell 12 and 5 in cell 13, both linked to 12; without parts, cell 13
    // gets 20 as well.
    for (const auto& [p, m] : claimedBy) {
        const size_t i = static_cast<size_t>(p - 1);
        image.cellHitPoints[i] =
            static_cast<uint8_t>(d.cells[m].parts.value_or(*d.cells[m].target));
        image.cellLink[i] = static_cast<uint16_t>(m);
    }
    return {};
}

// Template and hit points take bytes 0 and 1, and finishScript then works on the same bytes. The
// record joins the image only if that succeeds.
SourceFault placeRecord(ReleaseDeclaration& r, MissionImage& image) {
    FlightRecord rec;
    rec.cell = static_cast<uint16_t>(r.cell);
    rec.bytes[0] = r.templ;
    rec.bytes[1] = r.hitPoints;
    if (auto f = finishScript(r.script, r.line, rec.bytes)) return f;
    image.records.push_back(rec);
    return {};
}

// Flight records: written in ascending cell order from the cells' releases, or as
// given when the source lists the records one by one.
SourceFault placeRecords(MissionDeclarations& d, MissionImage& image) {
    if (!d.cellReleases.empty() && !d.records.empty())
        return {d.records.front().line,
                "a source gives its flight scripts either in the cells' "
                "release lines or as records, not both (the release on "
                "line " +
                    std::to_string(d.cellReleases.front().line) + ")"};
    std::sort(
        d.cellReleases.begin(), d.cellReleases.end(),
        [](const ReleaseDeclaration& a, const ReleaseDeclaration& b) { return a.cell < b.cell; });
    for (ReleaseDeclaration& r : d.cellReleases)
        if (auto f = placeRecord(r, image)) return f;
    // Records listed one by one are not sorted, so the source decides their order in the file.
    for (ReleaseDeclaration& r : d.records) {
        if (!r.given) return {r.line, "the record has no release line"};
        if (auto f = placeRecord(r, image)) return f;
    }
    return {};
}

// Must run after placeRecords, since it looks at the records in the image. It only stores the
// length; the cut itself is made by writeMissionImage.
SourceFault placeLength(const MissionDeclarations& d, MissionImage& image) {
    if (!d.length) return {};
    if (!image.records.empty() || !image.tail.empty())
        return {d.lengthLine,
                "a file cut short before its flight records holds no records "
                "and no tail"};
    image.length = d.length;
    return {};
}

}  // namespace

SourceFault assembleMission(MissionDeclarations& d, MissionImage& image) {
    if (auto f = placeMap(d, image)) return f;
    if (auto f = checkPalette(d)) return f;
    if (auto f = placeCells(d, image)) return f;
    if (auto f = placeRecords(d, image)) return f;
    return placeLength(d, image);
}

}  // namespace zk::tools
