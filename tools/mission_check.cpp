#include "tools/mission_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "game/gameplay/flight_script.h"
#include "tools/mission_binary.h"
#include "tools/mission_cells.h"
#include "tools/mission_words.h"

namespace zk::tools {

namespace {

constexpr int kLastTemplate = 22;
// Templates up to this one are shots: a flight record naming one releases nothing.
constexpr int kLastShot = 4;

using Faults = std::vector<MissionFault>;
// The flight record the game takes for each cell (the last that names it), by cell.
using ScriptTable = std::array<const FlightRecord*, kMissionCells + 1>;

void fileFault(Faults& faults, const std::string& m) {
    faults.push_back({0, m});
}

// The file's length, and the "CMAP" chunk header the palette loader looks for.
void checkShape(std::span<const uint8_t> bytes, const MissionImage& im, Faults& faults) {
    const size_t size = bytes.size();
    if (size < kRecordsAt)
        fileFault(faults, "the file is " + std::to_string(size) +
                              " bytes long; its arrays and "
                              "palette alone take 2936");
    else if ((size - kRecordsAt) % kRecordSize)
        fileFault(faults,
                  "the file ends " + std::to_string((size - kRecordsAt) % kRecordSize) +
                      " bytes into a flight record (records are 42 bytes from offset 2936)");
    if (size > kMaxMissionFile)
        fileFault(faults, "the file is " + std::to_string(size) +
                              " bytes long; the palette loader takes at most 32000");

    if (!std::equal(im.chunkHeader.begin(), im.chunkHeader.begin() + 4, "CMAP"))
        fileFault(faults, "no \"CMAP\" at offset 2880");
    uint32_t chunkLength = 0;
    for (size_t k = 4; k < 8; ++k) chunkLength = chunkLength << 8 | im.chunkHeader[k];
    if (chunkLength != 48)
        fileFault(faults,
                  "the palette chunk's length is " + std::to_string(chunkLength) + ", not 48");
}

// The palette loader takes the first "CMAP" in the file: letters that spell it inside
// the arrays would give the map a palette of cell values.
void findStrayChunks(std::span<const uint8_t> bytes, Faults& faults) {
    static const char* const kArrayNames[9] = {"cellBlock",        "cellShotDirs",  "cellHitPoints",
                                               "cellRate",         "cellShotSpeed", "cellMissile",
                                               "cellShotTemplate", "cellLink",      "cellLink"};
    const size_t scanEnd = std::min(bytes.size(), kChunkHeaderAt + 3);
    for (size_t at = 0; at + 4 <= scanEnd && at < kChunkHeaderAt; ++at) {
        if (!std::equal(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(at) + 4, "CMAP"))
            continue;
        const size_t a = at / kMissionCells;
        const int c = a < 7 ? static_cast<int>(at % kMissionCells) + 1
                            : static_cast<int>((at - 2240) / 2) + 1;
        faults.push_back({c, "the letters \"CMAP\" at offset " + std::to_string(at) + " (" +
                                 kArrayNames[a] + " of " + cellName(c) +
                                 "): the game would take its palette from there"});
    }
}

// "1, 2, 3", or "1, 2, 3, ..., 9" for a long list.
std::string recordNumbers(const std::vector<size_t>& list) {
    std::string numbers;
    for (size_t k = 0; k < list.size(); ++k) {
        if (list.size() > 5 && k == 3) {
            numbers += ", ...";
            k = list.size() - 1;
        }
        numbers += (k ? ", " : "") + std::to_string(list[k]);
    }
    return numbers;
}

// Which record each cell takes; records naming no cell, and cells that several name.
ScriptTable indexRecords(const MissionImage& im, Faults& faults) {
    std::map<int, std::vector<size_t>> recordsOf;  // by cell, numbered from 1
    ScriptTable script{};
    for (size_t i = 0; i < im.records.size(); ++i) {
        const int c = im.records[i].cell;
        if (c < 1 || c > kMissionCells) {
            fileFault(faults, "flight record " + std::to_string(i + 1) + " names cell " +
                                  std::to_string(c) + ", which is not on the map (1..320)");
            continue;
        }
        recordsOf[c].push_back(i + 1);
        script[static_cast<size_t>(c)] = &im.records[i];
    }
    for (const auto& [c, list] : recordsOf) {
        if (list.size() < 2) continue;
        faults.push_back({c, cellName(c) + ": " + std::to_string(list.size()) +
                                 " flight records name it (" + recordNumbers(list) +
                                 "); the last one wins"});
    }
    return script;
}

// Messages about one cell, each starting with its name.
struct CellReport {
    int cell;
    Faults& faults;
    void fault(const std::string& m) const { faults.push_back({cell, cellName(cell) + ": " + m}); }
    void warn(const std::string& m) const {
        faults.push_back({cell, cellName(cell) + ": " + m, true});
    }
};

// The block, the templates, and the values the game plays as they are though no author
// means them.
void checkCellValues(const MissionImage& im, const FlightRecord* r, std::optional<int> blockCount,
                     const CellReport& report) {
    const size_t i = static_cast<size_t>(report.cell - 1);
    const int hp = signedByte(im.cellHitPoints[i]);
    if (blockCount && im.cellBlock[i] != kNone && im.cellBlock[i] >= *blockCount)
        report.fault("block " + std::to_string(im.cellBlock[i]) + ", but the blocks bank has " +
                     std::to_string(*blockCount) + " sprites");
    // The game loads the values below and guards them where it uses them.
    if (im.cellShotTemplate[i] > kLastTemplate) {
        // Only a turret on a standing target fires.
        const bool fires = im.cellShotDirs[i] != 0 && hp > 0;
        report.warn("shot template " + std::to_string(im.cellShotTemplate[i]) +
                    "; the templates end at 22" +
                    (fires ? ": its turret fires nothing" : ", but no turret here fires it"));
    }
    if (r && signedByte(r->bytes[0]) > kLastTemplate)
        report.warn("releases template " + std::to_string(signedByte(r->bytes[0])) +
                    "; the templates end at 22: it releases nothing");
    // Values the game takes as they are, though no author means them: they make a
    // map that plays, but not as it reads.
    if (hp > 0 && im.cellBlock[i] == kNone)
        report.warn("a target on a cell without a block: it cannot be seen");
    if (hp <= 0 && (im.cellShotDirs[i] || im.cellMissile[i])) {
        const bool both = im.cellShotDirs[i] && im.cellMissile[i];
        const std::string gun = both                 ? "a turret and a missile launcher"
                                : im.cellShotDirs[i] ? "a turret"
                                                     : "a missile launcher";
        report.warn(gun + " but its hit points are " + std::to_string(hp) +
                    (both ? ": they never fire" : ": it never fires"));
    }
    if (im.cellShotDirs[i] && im.cellShotSpeed[i] == 0)
        report.warn("a turret of speed 0: its shots stand still on the map");
    if (r && signedByte(r->bytes[0]) > kLastShot && signedByte(r->bytes[0]) <= kLastTemplate &&
        r->bytes[1] == 0)
        report.warn("releases template " + std::to_string(signedByte(r->bytes[0])) +
                    " with 0 hit points: the flyer takes 256 hits");
}

// A linked cell stands, and a part links to a master in reach of it.
void checkCellLink(const MissionImage& im, const CellReport& report) {
    const int c = report.cell;
    const size_t i = static_cast<size_t>(c - 1);
    const int hp = signedByte(im.cellHitPoints[i]);
    const int link = im.cellLink[i];
    if (link == 0) return;
    if (link > kMissionCells) {
        report.warn("link " + std::to_string(link) +
                    " is not a cell (0 or 1..320): a shot here takes the cell as unlinked");
        return;
    }
    if (hp <= 0)
        report.fault(
            std::string(link == c ? "a master" : "linked to cell " + std::to_string(link)) +
            " but its hit points are " + std::to_string(hp));
    if (link == c) return;
    const int masterLink = im.cellLink[static_cast<size_t>(link - 1)];
    if (masterLink != link)
        report.fault("linked to cell " + std::to_string(link) +
                     ", which is not a master (its link is " + std::to_string(masterLink) + ")");
    if (link > c || !isPartOffset(c - link))
        report.fault("linked to cell " + std::to_string(link) +
                     " but lies outside the 3 x 3 cells right of and below it");
    else if (!inTargetReach(link, c))
        report.fault("linked to cell " + std::to_string(link) +
                     " but its target crosses the right edge of the map");
}

// Scripts the game can only bound: a turn without a rate, jumps that lead nowhere, a
// command that reads on into the next cell's script.
void checkScripts(const ScriptTable& script, Faults& faults) {
    auto scripts = std::make_unique<MissionMap>();
    for (int c = 1; c <= kMissionCells; ++c)
        if (const FlightRecord* r = script[static_cast<size_t>(c)])
            for (size_t k = 0; k < r->bytes.size(); ++k)
                scripts->flightScripts[static_cast<size_t>(c)][k] =
                    static_cast<int8_t>(signedByte(r->bytes[k]));
    for (int c = 1; c <= kMissionCells; ++c)
        for (const ScriptFault& f : findScriptFaults(*scripts, c))
            faults.push_back({c, cellName(c) + ": flight script: " + f.what});
}

}  // namespace

std::vector<MissionFault> checkMissionFile(std::span<const uint8_t> bytes,
                                           std::optional<int> blockCount) {
    Faults faults;
    const MissionImage im = readMissionImage(bytes);
    checkShape(bytes, im, faults);
    findStrayChunks(bytes, faults);
    const ScriptTable script = indexRecords(im, faults);
    int targets = 0;
    for (int c = 1; c <= kMissionCells; ++c) {
        const CellReport report{c, faults};
        if (signedByte(im.cellHitPoints[static_cast<size_t>(c - 1)]) > 0) ++targets;
        checkCellValues(im, script[static_cast<size_t>(c)], blockCount, report);
        checkCellLink(im, report);
    }
    if (targets == 0) fileFault(faults, "no ground targets: the mission would be won at once");
    checkScripts(script, faults);
    return faults;
}

}  // namespace zk::tools
