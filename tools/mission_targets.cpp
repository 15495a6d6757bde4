/*
 * Finds the standing cells that can be written as targets and the cells that belong to them.
 * findTargets tries each cell as a master, gathers the cells linked to it and has shapeOf work out
 * size and mask.
 */
#include "tools/mission_targets.h"

#include <algorithm>

#include "tools/mission_cells.h"
#include "tools/mission_words.h"

namespace zk::tools {

namespace {

// The bounding box and the mask of a master and its parts, all within reach of it.
TargetShape shapeOf(int master, const std::vector<int>& parts) {
    TargetShape s;
    s.parts = parts;
    // Cell numbers grow by 10 a row, so a difference of 11 is one down and one right. Parts must
    // lie within the 3 by 3 grid. Master 12 with parts 13 and 22 gives 2 by 2, mask "xx/x." and no
    // rectangle.
    bool grid[3][3] = {};
    grid[0][0] = true;
    for (int p : parts) {
        const int d = p - master;
        grid[d / 10][d % 10] = true;
        s.width = std::max(s.width, d % 10 + 1);
        s.height = std::max(s.height, d / 10 + 1);
    }
    for (int y = 0; y < s.height; ++y) {
        if (y) s.mask += '/';
        for (int x = 0; x < s.width; ++x) {
            s.mask += grid[y][x] ? 'x' : '.';
            if (!grid[y][x]) s.rectangle = false;
        }
    }
    return s;
}

}  // namespace

MissionTargets findTargets(const MissionImage& im) {
    auto hpOf = [&](int c) { return signedByte(im.cellHitPoints[static_cast<size_t>(c - 1)]); };
    auto linkOf = [&](int c) { return static_cast<int>(im.cellLink[static_cast<size_t>(c - 1)]); };
    MissionTargets t;
    for (int m = 1; m <= kMissionCells; ++m) {
        // Hit points are signed here, so a stored byte of 80h or more counts as not standing.
        if (hpOf(m) <= 0) continue;
        if (linkOf(m) == 0) {
            t.byMaster[m] = TargetShape{};
            continue;
        }
        if (linkOf(m) != m) continue;
        std::vector<int> parts;
        for (int d : kPartOffsets) {
            const int p = m + d;
            // The bound comes first because linkOf and hpOf index the arrays with p.
            if (p <= kMissionCells && inTargetReach(m, p) && linkOf(p) == m && hpOf(p) > 0)
                parts.push_back(p);
        }
        // The parts share one hit-point value in the source.
        const bool shared = std::all_of(parts.begin(), parts.end(),
                                        [&](int p) { return hpOf(p) == hpOf(parts.front()); });
        if (!shared) parts.clear();
        t.byMaster[m] = shapeOf(m, parts);
        t.partCells.insert(parts.begin(), parts.end());
    }
    return t;
}

}  // namespace zk::tools
