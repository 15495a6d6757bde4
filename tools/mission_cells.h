#pragma once
// Where a cell lies on the 10 x 32 map, how a message names it, and which cells a
// target may take in. Cells are numbered from 1, row by row from the top.

#include <cstdint>
#include <string>

namespace zk::tools {

inline constexpr int kColumns = 10;
inline constexpr int kRows = 32;
// The block of a cell that shows nothing.
inline constexpr uint8_t kNone = 255;

// The offsets from a master cell at which the other cells of its target may lie.
inline constexpr int kPartOffsets[8] = {1, 2, 10, 11, 12, 20, 21, 22};

// The column 0..9 of a cell 1..320.
inline int columnOf(int cell) {
    return (cell - 1) % kColumns;
}
// The row 0..31 of a cell 1..320.
inline int rowOf(int cell) {
    return (cell - 1) / kColumns;
}

// "cell N (column C, row R)", as every message names a cell.
std::string cellName(int cell);

// Whether part lies where a target whose master is master may reach: one of the eight
// cells right of and below it, without wrapping round the right edge.
bool inTargetReach(int master, int part);

// Whether part - master is one of kPartOffsets, wrapped round the edge or not.
bool isPartOffset(int offset);

}  // namespace zk::tools
