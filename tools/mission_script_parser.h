#pragma once
// A flight script as the source writes it: one named command a line (fly, jump, fire,
// turn, stop, bytes) and labels, laid out into the 38 command bytes of a flight record.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mission_binary.h"
#include "tools/source_text.h"

namespace zk::tools {

struct ScriptCommand {
    int line = 0;
    std::vector<uint8_t> bytes;
    std::string jumpLabel;     // a jump whose target is a label, resolved after layout
    bool waitForTurn = false;  // a fire whose wait byte is the opcode of the next turn
    bool isTurn = false;
};

// The commands and labels of one script, as read so far.
struct ScriptBuilder {
    std::vector<ScriptCommand> commands;
    std::map<std::string, int> labels;  // position of the next command
    std::map<std::string, int> labelLines;
    int size = 0;  // bytes so far

    void add(ScriptCommand c) {
        size += static_cast<int>(c.bytes.size());
        commands.push_back(std::move(c));
    }
};

// Reads one line of a script (its words w, at least one) into s; the fault names the line.
SourceFault scriptLine(int lineNo, const std::vector<std::string_view>& w, ScriptBuilder& s);

// Lays the commands out from byte 2 on, jumps to labels resolved; the rest of the 40 bytes
// stays as it was. A script too long for the record is laid at releaseLine.
SourceFault finishScript(ScriptBuilder& s, int releaseLine, std::array<uint8_t, kScriptBytes>& out);

}  // namespace zk::tools
