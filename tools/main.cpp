// zandork-data: builds every data file of the game from the readable sources in
// assets/, turns any data file back into its source, checks and renders missions.

#include <cstring>
#include <iostream>
#include <string>

#include "files/printable.h"
#include "kit/run/standard_streams.h"
#include "tools/commands.h"
#include "tools/tool_support.h"

namespace {

// One row of the command table. The name must match the typed word exactly, and the value run
// returns becomes the exit status of the program.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const zk::tools::Args&);
};

// Both the help text and the dispatch in main walk this table, so a new row is enough to add a
// command. The help keeps the order of the rows, and the spaces inside a usage string are the
// padding that separates arguments from description.
const Command kCommands[] = {
    {"sprite-compile", "SOURCE.txt OUT.spr      compile a sprite bank source",
     zk::tools::spriteCompile},
    {"sprite-decompile", "IN.spr OUT.txt        turn a sprite bank back into source",
     zk::tools::spriteDecompile},
    {"font-compile", "SOURCE.txt OUT.fnt        compile the 8x8 font", zk::tools::fontCompile},
    {"font-decompile", "IN.fnt OUT.txt          turn a font back into source",
     zk::tools::fontDecompile},
    {"picture-compile", "IN.png OUT.lbm         16-colour PNG to a packed ILBM picture",
     zk::tools::pictureCompile},
    {"picture-decompile", "IN.lbm OUT.png       ILBM picture to PNG, through the game's reader",
     zk::tools::pictureDecompile},
    {"intro-compile", "IN.png OUT.pak OUT.dac   256-colour PNG to the packed title picture",
     zk::tools::introCompile},
    {"intro-decompile", "IN.pak IN.dac OUT.png  packed title picture back to PNG",
     zk::tools::introDecompile},
    {"contact-sheet",
     "IN.spr OUT.png [PALETTE] [--font F] [--scale N]  every sprite of a bank with its index",
     zk::tools::contactSheet},
    {"mission-compile", "SOURCE.txt OUT         compile a mission source to a mapl file",
     zk::tools::missionCompile},
    {"mission-decompile", "IN OUT.txt           turn a mission file back into source",
     zk::tools::missionDecompile},
    {"check", "MISSION [blocks.spr]             list every fault (exit 1) and warning of a mission",
     zk::tools::missionCheck},
    {"render-mission", "MISSION blocks.spr OUT.png [--overlay]  the whole map as a picture",
     zk::tools::renderMission},
    {"difficulty",
     "DATA_DIR RECORDINGS_DIR [MISSION...]  each mission's map and winning recording in figures",
     zk::tools::missionDifficulty},
};

void printHelp() {
    std::cout << "usage: zandork-data COMMAND ARGUMENTS...\n\ncommands:\n";
    for (const Command& c : kCommands) std::cout << "  " << c.name << " " << c.usage << "\n";
}

}  // namespace

// Exits with 0 when help was asked for, 2 when the command is absent or unknown, and otherwise
// with what the command or fail returns.
int main(int argc, char** argv) {
    zk::keepStandardStreamsOpen();
    // argc is tested first because argv[1] is a null pointer when no command was typed, and strcmp
    // must not be given one.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    // The command's own name is left out, so a command finds its first argument at args[0]. At
    // least two entries exist here; with exactly two the list is empty.
    zk::tools::Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        // Wrapping one side in std::string compares the characters; two plain char pointers would
        // compare addresses.
        if (std::string(argv[1]) != c.name) continue;
        // Commands report expected faults by their return value. This catches what the standard
        // library throws, such as a failed allocation, and turns it into an ordinary failure under
        // the command's name.
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            return zk::tools::fail(c.name, e.what());
        }
    }
    // The typed word goes through printable before it is echoed, unlike c.name above, which comes
    // from the table.
    std::cerr << "zandork-data: unknown command \"" << zk::text::printable(argv[1])
              << "\" (try --help)\n";
    return 2;
}
