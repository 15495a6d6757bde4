#pragma once
// What a mission source declares, as read line by line and before anything is placed:
// the parser fills it, the assembly checks it as a whole and lays it into the file.
// Each part remembers the line it came from, for the messages.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/mission_script_parser.h"

namespace zk::tools {

struct CellDeclaration {
    int line = 0;
    std::optional<long> target, parts, hp, link, dirs, speed, shot, rate, missile;
    bool linked = false;
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> shape;
    int shapeLine = 0;
};

struct ReleaseDeclaration {
    int line = 0;
    bool given = false;  // a record's release line has been read
    int cell = 0;        // the cell or record number
    uint8_t templ = 0, hitPoints = 0;
    ScriptBuilder script;
};

struct MissionDeclarations {
    std::map<std::string, uint8_t> legend;
    std::map<std::string, int> legendLines;
    std::vector<std::pair<int, std::vector<std::string_view>>> mapRows;  // line, words
    int mapLine = 0, paletteLine = 0, legendLine = 0;
    std::array<int, 16> colourLines{};
    std::map<int, CellDeclaration> cells;
    std::vector<ReleaseDeclaration> cellReleases;
    std::vector<ReleaseDeclaration> records;
    int headerLine = 0, tailLine = 0, lengthLine = 0;
    std::optional<size_t> length;
};

}  // namespace zk::tools
