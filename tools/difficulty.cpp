// The difficulty command: every mission's map measured, its winning recording replayed,
// one table for all.
#include "tools/difficulty.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "tools/commands.h"
#include "tools/source_text.h"
#include "tools/tool_support.h"

namespace zk::tools {

namespace {

// The bits of a turret's directions that point up the map, where a ship flying on
// has already been.
constexpr uint8_t kBehindBits = 0x01 | 0x02 | 0x10;  // up-left, up-right, up

void widen(int value, bool first, int& lo, int& hi) {
    lo = first ? value : std::min(lo, value);
    hi = first ? value : std::max(hi, value);
}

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

}  // namespace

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
            m.targetHitPoints += hp;
        }
        const uint8_t dirs = im.cellShotDirs[i];
        const bool missile = im.cellMissile[i] != 0;
        if (dirs) {
            widen(im.cellShotSpeed[i], m.turrets == 0, m.minSpeed, m.maxSpeed);
            ++m.turrets;
            if (dirs & kBehindBits) ++m.firingBehind;
        }
        if (missile) ++m.launchers;
        if (dirs || missile) {
            // A cell acts in one spawner run of rate + 1.
            widen(im.cellRate[i] + 1, guns == 0, m.minPeriod, m.maxPeriod);
            ++guns;
        }
    }
    return m;
}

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

int missionDifficulty(const Args& args) {
    const std::string command = "difficulty";
    const std::string arguments = "DATA_DIR RECORDINGS_DIR [MISSION...]";
    if (!checkArgs(command, args, 2, 12, arguments)) return 2;
    std::vector<int> numbers;
    for (size_t k = 2; k < args.size(); ++k) {
        const long n = decimal(args[k]);
        if (n < 1 || n > 10) {
            std::cerr << "zandork-data " << command << ": a mission is 1 to 10, not \"" << args[k]
                      << "\"\n";
            return usage(command, arguments);
        }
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
        row.map = measureMap(readMissionImage(*bytes));
        const std::filesystem::path rec = recordings / ("mission" + std::to_string(n) + ".rec");
        if (std::error_code ec; std::filesystem::exists(rec, ec)) {
            auto recording = readRecording(rec, &fault);
            if (!recording) return fail(command, fault);
            row.replay = replayMission(data, mission, *recording);
        }
        rows.push_back(row);
    }
    std::cout << difficultyTable(rows);
    return 0;
}

}  // namespace zk::tools
