#pragma once
// The properties a cell block of the mission source gives its cell, several to a line:
// target, linked, size, shape, parts, hp, link, turret, speed, shot, missile, rate.

#include <string_view>
#include <vector>

#include "tools/mission_declarations.h"
#include "tools/source_text.h"

namespace zk::tools {

// Reads the properties on line n (its words w) into c, each at most once per cell; the
// first fault names the line. A release line is the parser's: here "release" can only
// stand after other words, which is a fault.
SourceFault cellProperties(int n, const std::vector<std::string_view>& w, CellDeclaration& c);

}  // namespace zk::tools
