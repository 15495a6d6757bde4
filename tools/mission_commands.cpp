// Mission subcommands of zandork-data.

#include <iostream>

#include "tools/commands.h"

namespace zk::tools {

int missionCompile(const Args&) {
    std::cerr << "mission-compile: not yet\n";
    return 1;
}

int missionDecompile(const Args&) {
    std::cerr << "mission-decompile: not yet\n";
    return 1;
}

int missionCheck(const Args&) {
    std::cerr << "check: not yet\n";
    return 1;
}

int renderMission(const Args&) {
    std::cerr << "render-mission: not yet\n";
    return 1;
}

}  // namespace zk::tools
