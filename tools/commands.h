#pragma once
// The subcommands of zandork-data. Each takes the arguments after its name and
// returns the process exit code; errors are printed to standard error.

#include <string>
#include <vector>

namespace zk::tools {

using Args = std::vector<std::string>;

// Sprite banks, the font, pictures, contact sheets.
int spriteCompile(const Args& args);     // sprite-compile SOURCE.txt OUT.spr
int spriteDecompile(const Args& args);   // sprite-decompile IN.spr OUT.txt
int fontCompile(const Args& args);       // font-compile SOURCE.txt OUT.fnt
int fontDecompile(const Args& args);     // font-decompile IN.fnt OUT.txt
int pictureCompile(const Args& args);    // picture-compile IN.png OUT.lbm
int pictureDecompile(const Args& args);  // picture-decompile IN.lbm OUT.png
int introCompile(const Args& args);      // intro-compile IN.png OUT.pak OUT.dac
int introDecompile(const Args& args);    // intro-decompile IN.pak IN.dac OUT.png
int contactSheet(const Args& args);      // contact-sheet IN.spr OUT.png [PALETTE-SOURCE]

// Missions.
int missionCompile(const Args& args);    // mission-compile SOURCE.txt OUT (mapl<n>)
int missionDecompile(const Args& args);  // mission-decompile IN OUT.txt
int missionCheck(const Args& args);      // check MISSION [blocks.spr]
int renderMission(const Args& args);     // render-mission MISSION blocks.spr OUT.png [--overlay]
// difficulty DATA_DIR RECORDINGS_DIR [MISSION...]: a table of every mission's figures
int missionDifficulty(const Args& args);

}  // namespace zk::tools
