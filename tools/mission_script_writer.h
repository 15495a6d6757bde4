#pragma once
// A flight record's command bytes written back as the source's named commands, with a
// label wherever a jump lands on a command.

#include <array>
#include <cstdint>
#include <string>

#include "tools/mission_binary.h"

namespace zk::tools {

// Writes the commands of bytes 2..39 (trailing zeros left out), one a line, each line
// starting with indent (at least two blanks; labels stand two blanks further out), to out.
// Bytes that make no whole command are written as "bytes" lines.
void formatScript(const std::array<uint8_t, kScriptBytes>& b, const std::string& indent,
                  std::string& out);

}  // namespace zk::tools
