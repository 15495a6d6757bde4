#pragma once
// A mission file written out as its readable source: the legend, the map drawn with it,
// the palette, a block per cell that holds anything else, and whatever bytes the file
// holds beyond those, so that the source compiles back to the same file.

#include <string>

#include "tools/mission_binary.h"

namespace zk::tools {

// Mission to its canonical source: the text the compiler takes back to the same bytes.
std::string decompileMission(const MissionImage& image);

}  // namespace zk::tools
