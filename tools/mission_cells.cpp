/*
 * Turns cell numbers into text for messages and tests where a target's part may lie, by arithmetic
 * alone.
 */
#include "tools/mission_cells.h"

#include <algorithm>
#include <iterator>

namespace zk::tools {

std::string cellName(int cell) {
    return "cell " + std::to_string(cell) + " (column " + std::to_string(columnOf(cell)) +
           ", row " + std::to_string(rowOf(cell)) + ")";
}

bool isPartOffset(int offset) {
    return std::find(std::begin(kPartOffsets), std::end(kPartOffsets), offset) !=
           std::end(kPartOffsets);
}

bool inTargetReach(int master, int part) {
    const int d = part - master;
    if (!isPartOffset(d)) return false;
    // From master 9 (column 8), offset 2 gives 8 + 2 = 10, past column 9.
    return columnOf(master) + d % 10 <= kColumns - 1;
}

}  // namespace zk::tools
