#pragma once
// The mission source read into a mission file: statements and sections line by line,
// then the whole laid out (see mission_assembly.h).

#include <string_view>

#include "tools/mission_binary.h"
#include "tools/source_text.h"

namespace zk::tools {

// Source text to mission: image is replaced by what the text declares. The first fault
// found, naming its line (0 for the text as a whole), or none.
SourceFault compileMissionSource(std::string_view text, MissionImage& image);

}  // namespace zk::tools
