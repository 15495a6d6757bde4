// The difficulty command: every mission's map measured, its winning recording replayed,
// one table for all.
#include "tools/difficulty.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <tuple>

#include "files/printable.h"
#include "tools/commands.h"
#include "tools/source_text.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

// The bits of a turret's directions that point up the map, where a ship flying on
// has already been.
constexpr uint8_t kBehindBits = 0x01 | 0x02 | 0x10;  // up-left, up-right, up

// The first value must replace both ends, or the initial 0 would stay the minimum. Speeds 3, 5, 2
// give 3 to 3, 3 to 5, then 2 to 5.
void widen(int value, bool first, int& lo, int& hi) {
    lo = first ? value : std::min(lo, value);
    hi = first ? value : std::max(hi, value);
}

// With a count of 0 the bounds are only defaults, so a dash is shown. Bounds 2 and 5 give "2-5",
// equal bounds a single number.
std::string span(int count, int lo, int hi) {
    if (count == 0) return "-";
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
}

std::string pair(int a, int b) {
    return std::to_string(a) + ", " + std::to_string(b);
}

std::string outcomeName(ReplayMeasure::Outcome o) {
    switch (o) {
        case ReplayMeasure::Outcome::Won:
            return "won";
        case ReplayMeasure::Outcome::Lost:
            return "lost";
        case ReplayMeasure::Outcome::Unfinished:
            break;
    }
    return "unfinished";
}

// Two separate searches, one for the ground boss and one for the flying boss. Both compare against
// what m already holds, so m must arrive with its boss fields at their defaults, and they stay so
// when nothing qualifies.
void findBosses(const MissionImage& im, MapMeasure& m) {
    // Cells of each target of several cells, by master.
    std::map<int, int> cells;
    for (int c = 1; c <= kMissionCells; ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        const int link = im.cellLink[i];
        // Hit points are signed: a byte of 0x80 or more reads as negative and is no target. A
        // master is in its own tally only when its link names itself.
        if (static_cast<int8_t>(im.cellHitPoints[i]) > 0 && link >= 1 && link <= kMissionCells)
            ++cells[link];
    }
    for (const auto& [master, count] : cells) {
        if (count < 2) continue;
        // The smaller row wins, then the larger cell count; on a full tie the lower master number
        // stays, as the map is walked in order. Cell 17 is in row 1 and beats cell 23 in row 2.
        // Before any boss is found bossRow comes out as 0, so the test for bossCell 0 is what
        // admits the first candidate.
        const int row = (master - 1) / 10, bossRow = (m.bossCell - 1) / 10;
        if (m.bossCell == 0 || row < bossRow || (row == bossRow && count > m.bossCells)) {
            m.bossCell = master;
            m.bossCells = count;
            m.bossHitPoints =
                static_cast<int8_t>(im.cellHitPoints[static_cast<size_t>(master - 1)]);
        }
    }

    // Formations of sturdy flyers: releasing cells by row, kind and hit points. A later
    // record of a cell replaces an earlier one, as in the game.
    std::map<int, std::pair<int, int>> release;  // cell: template, hit points
    for (const FlightRecord& r : im.records) {
        if (r.cell < 1 || r.cell > kMissionCells) continue;
        // The kind is read as signed, so bytes from 0x80 up fail the test, while hit points are
        // unsigned. A record that fails erases the cell's entry, because it still replaces an
        // earlier sturdy one.
        const int kind = static_cast<int8_t>(r.bytes[0]), hp = r.bytes[1];
        if (kind > 4 && hp >= kBossFlyerHitPoints)
            release[r.cell] = {kind, hp};
        else
            release.erase(r.cell);
    }
    // Cells fall together when row, kind and hit points all agree: cells 31 and 40 are both in row
    // 3. Each list comes out in ascending cell order.
    std::map<std::tuple<int, int, int>, std::vector<int>> formations;
    for (const auto& [cell, what] : release)
        formations[{(cell - 1) / 10, what.first, what.second}].push_back(cell);
    for (const auto& [key, members] : formations) {
        const int hp = std::get<2>(key);
        if (members.size() < 2) continue;
        // More hit points win, then more members. On a full tie the earlier key stays, which is
        // the smaller row first.
        if (hp > m.flyerBossPartHitPoints ||
            (hp == m.flyerBossPartHitPoints && members.size() > m.flyerBossCells.size())) {
            m.flyerBossPartHitPoints = hp;
            m.flyerBossCells = members;
        }
    }
}

// The cast keeps the fraction: 50 frames at 35 a second give "1.4", where whole-number division
// would give 1.
std::string seconds(int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(frames) / kFramesPerSecond);
    return text;
}

}  // namespace

// One pass gathers targets and guns, then findBosses adds the bosses. The separate guns counter is
// needed because a cell can be turret and launcher at once, yet must widen the firing period as
// one gun.
MapMeasure measureMap(const MissionImage& im) {
    MapMeasure m;
    int guns = 0;
    for (int c = 1; c <= kMissionCells; ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        const int hp = static_cast<int8_t>(im.cellHitPoints[i]);
        if (hp <= 0) continue;
        ++m.targetCells;
        // A building falls with its master; a link off the map is taken as no link.
        const int link = im.cellLink[i];
        if (link == 0 || link == c || link > kMissionCells) {
            ++m.buildings;
            // Only the cell that stands for the building adds its hit points. A master linked to
            // itself with three more cells linked to it adds 4 to targetCells but 1 to buildings.
            m.targetHitPoints += hp;
        }
        const uint8_t dirs = im.cellShotDirs[i];
        const bool missile = im.cellMissile[i] != 0;
        if (dirs) {
            // The count is tested before it is raised, so only the first turret starts the range
            // afresh.
            widen(im.cellShotSpeed[i], m.turrets == 0, m.minSpeed, m.maxSpeed);
            ++m.turrets;
            // A turret counts once here, however many of its directions point behind.
            if (dirs & kBehindBits) ++m.firingBehind;
        }
        if (missile) ++m.launchers;
        if (dirs || missile) {
            // A cell acts in one spawner run of rate + 1.
            widen(im.cellRate[i] + 1, guns == 0, m.minPeriod, m.maxPeriod);
            ++guns;
        }
    }
    findBosses(im, m);
    return m;
}

// Each row needs 14 cells to match the heading: seven from the map, then seven from the replay or
// their placeholders. A new column has to be added to the heading, the rule line and both
// branches.
std::string difficultyTable(const std::vector<MissionMeasure>& missions) {
    std::string out =
        "| mission | targets (buildings, cells) | target hit points | guns (turrets, "
        "launchers) | turret shot speed | guns fire every (spawner runs) | turrets firing "
        "behind | flyers released | flyer hit points | enemy shots on screen (mean, peak) | "
        "frames | time points | ships lost | replay |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const MissionMeasure& row : missions) {
        const MapMeasure& m = row.map;
        std::vector<std::string> cells = {
            std::to_string(row.mission),
            pair(m.buildings, m.targetCells),
            std::to_string(m.targetHitPoints),
            pair(m.turrets, m.launchers),
            span(m.turrets, m.minSpeed, m.maxSpeed),
            span(m.turrets + m.launchers, m.minPeriod, m.maxPeriod),
            std::to_string(m.firingBehind),
        };
        if (const auto& r = row.replay) {
            char mean[32];
            std::snprintf(mean, sizeof mean, "%.1f", r->meanShots());
            cells.insert(cells.end(),
                         {std::to_string(r->flyersReleased), std::to_string(r->flyerHitPoints),
                          std::string(mean) + ", " + std::to_string(r->peakShots),
                          std::to_string(r->frames), std::to_string(r->timePoints),
                          std::to_string(r->shipsLost), outcomeName(r->outcome)});
        } else {
            cells.insert(cells.end(), {"-", "-", "-", "-", "-", "-", "no recording"});
        }
        out += "|";
        for (const std::string& cell : cells) out += " " + cell + " |";
        out += "\n";
    }
    return out;
}

// Rows have seven cells: two are pushed first and five more by either branch below. The flying
// boss is known from the map alone, so it is shown even without a recording.
std::string bossAndRhythmTable(const std::vector<MissionMeasure>& missions) {
    std::string out =
        "| mission | ground boss (cells, hit points) | its time to kill (s from first sight) | "
        "flying boss (parts x hit points) | its hits taken, parts shot down, s on screen | "
        "first thing to do (s) | quiet stretches of 1 s or more (from s, for s) |\n"
        "|---|---|---|---|---|---|---|\n";
    for (const MissionMeasure& row : missions) {
        const MapMeasure& m = row.map;
        std::vector<std::string> cells = {std::to_string(row.mission)};
        cells.push_back(m.bossCell ? pair(m.bossCells, m.bossHitPoints) : "-");
        const std::string flyer = m.flyerBossCells.empty()
                                      ? "-"
                                      : std::to_string(m.flyerBossCells.size()) + " x " +
                                            std::to_string(m.flyerBossPartHitPoints);
        if (const auto& r = row.replay) {
            std::string kill = "-";
            if (m.bossCell && r->bossFellFrame >= 0)
                kill = seconds(r->bossFellFrame - std::max(0, r->bossSeenFrame));
            else if (m.bossCell)
                kill = "standing";
            std::string quiet;
            // Each stretch reads as start and length: one from frame 70 lasting 105 frames becomes
            // "2.0: 3.0".
            for (const ReplayMeasure::Stretch& q : r->quiet)
                quiet += (quiet.empty() ? "" : "; ") + seconds(q.start) + ": " + seconds(q.frames);
            cells.insert(cells.end(),
                         {kill, flyer,
                          m.flyerBossCells.empty() ? "-"
                                                   : std::to_string(r->flyerBossHits) + ", " +
                                                         std::to_string(r->flyerBossDowned) + ", " +
                                                         seconds(r->flyerBossFrames),
                          r->firstActionFrame < 0 ? "never" : seconds(r->firstActionFrame),
                          quiet.empty() ? "none" : quiet});
        } else {
            cells.insert(cells.end(), {"-", flyer, "-", "-", "no recording"});
        }
        out += "|";
        for (const std::string& cell : cells) out += " " + cell + " |";
        out += "\n";
    }
    return out;
}

// Nothing is printed to standard output until every mission has been measured, so a failure
// part-way leaves no half table. Bad arguments end with code 2 or the result of usage, other
// faults with that of fail.
int missionDifficulty(const Args& args) {
    const std::string command = "difficulty";
    const std::string arguments = "DATA_DIR RECORDINGS_DIR [MISSION...]";
    if (!checkArgs(command, args, 2, 12, arguments)) return 2;
    std::vector<int> numbers;
    for (size_t k = 2; k < args.size(); ++k) {
        const long n = decimal(args[k]);
        if (n < 1 || n > 10) {
            std::cerr << "zandork-data " << command << ": a mission is 1 to 10, not \""
                      << text::printable(args[k]) << "\"\n";
            return usage(command, arguments);
        }
        // The order given is kept, and a mission named twice is measured and listed twice.
        numbers.push_back(static_cast<int>(n));
    }
    if (numbers.empty())
        for (int n = 1; n <= 10; ++n) numbers.push_back(n);

    const std::filesystem::path data = args[0], recordings = args[1];
    // A mission without a recording is measured on its map alone; a misspelt directory
    // would make every mission one.
    if (std::error_code ec; !std::filesystem::is_directory(recordings, ec))
        return fail(command, "\"" + recordings.string() + "\": no such directory");
    std::vector<MissionMeasure> rows;
    for (int n : numbers) {
        const auto mission = static_cast<uint8_t>(n);
        std::string fault;
        auto bytes = readDataFile(data / ("mapl" + std::to_string(n)), &fault);
        if (!bytes) return fail(command, fault);
        MissionMeasure row;
        row.mission = n;
        // The map comes first because the replay needs its boss cells to know what to watch.
        row.map = measureMap(readMissionImage(*bytes));
        const std::filesystem::path rec = recordings / ("mission" + std::to_string(n) + ".rec");
        // A missing recording leaves replay empty and the row shows "no recording"; one that
        // exists but cannot be read ends the command.
        if (std::error_code ec; std::filesystem::exists(rec, ec)) {
            auto recording = readRecording(rec, &fault);
            if (!recording) return fail(command, fault);
            // This can throw std::runtime_error for faulty game data; it is not caught here and
            // passes to the caller.
            row.replay = replayMission(data, mission, *recording, row.map);
        }
        rows.push_back(row);
    }
    std::cout << difficultyTable(rows) << "\n" << bossAndRhythmTable(rows);
    return 0;
}

}  // namespace zk::tools
