#pragma once
// What a mission source declared, checked as a whole and laid into the file: the map
// through the legend, the cells and the targets that claim their other cells, the
// flight records, and the length of a file cut short.

#include "tools/mission_binary.h"
#include "tools/mission_declarations.h"
#include "tools/source_text.h"

namespace zk::tools {

// Lays d into image (whose palette, chunk header and tail the parser has filled); the
// first fault, naming the line it belongs to, or none. The release scripts are laid out
// in place.
SourceFault assembleMission(MissionDeclarations& d, MissionImage& image);

}  // namespace zk::tools
