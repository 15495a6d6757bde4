#pragma once
// The ground targets a mission's arrays hold, in the shape the source declares them: a
// master cell and the cells of its target right of and below it.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/mission_binary.h"

namespace zk::tools {

struct TargetShape {
    std::vector<int> parts;  // cells other than the master
    int width = 1, height = 1;
    bool rectangle = true;
    std::string mask;  // rows separated by '/', 'x' a cell of the target
};

// The targets a source can declare as such, by master cell, and the cells they take in
// besides their masters. A cell left out keeps its raw hit points and link in the source.
struct MissionTargets {
    std::map<int, TargetShape> byMaster;
    std::set<int> partCells;
};

// Every standing cell that is unlinked or its own master becomes a target; its parts are
// the cells in reach that link to it, standing, all with the same hit points (when they
// differ, the master stands alone and each part keeps its own numbers).
MissionTargets findTargets(const MissionImage& image);

}  // namespace zk::tools
