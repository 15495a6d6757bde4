// The mission tools, run as a level designer runs them: the zandork-data binary on the
// fixture missions. Sources and files go there and back without a change, any file at
// all can be turned into source, check names every fault, and render draws the map.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/mission_map.h"
#include "kit/picture/png_io.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk::test {
namespace {

namespace fs = std::filesystem;

const fs::path kMissions = fs::path(ZANDORK_SOURCE_DIR) / "tests" / "fixtures" / "missions";

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ToolRun {
    int code = -1;
    std::string output;  // standard output and standard error
};

ToolRun runTool(const fs::path& dir, const std::vector<std::string>& args) {
    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(ZANDORK_DATA_TOOL);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >output.txt 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "output.txt")};
}

// Runs the tool and expects it to succeed.
void tool(const fs::path& dir, const std::vector<std::string>& args) {
    const ToolRun run = runTool(dir, args);
    ASSERT_EQ(run.code, 0) << args[0] << ": " << run.output;
}

std::vector<uint8_t> compiled(const fs::path& dir, const std::string& fixture) {
    tool(dir, {"mission-compile", (kMissions / fixture).string(), "compiled"});
    return readFile(dir / "compiled");
}

// File -> source -> file must give the same bytes, and that source must come back
// unchanged from its own compiled file.
void expectRoundTrip(const fs::path& dir, const std::vector<uint8_t>& bytes,
                     const std::string& what) {
    SCOPED_TRACE(what);
    writeFile(dir / "in.bin", bytes);
    tool(dir, {"mission-decompile", "in.bin", "source.txt"});
    tool(dir, {"mission-compile", "source.txt", "again.bin"});
    EXPECT_EQ(readFile(dir / "again.bin"), bytes);
    tool(dir, {"mission-decompile", "again.bin", "again.txt"});
    EXPECT_EQ(slurp(dir / "again.txt"), slurp(dir / "source.txt"));
}

int8_t s8(uint8_t b) {
    return static_cast<int8_t>(b);
}
uint16_t linkAt(const std::vector<uint8_t>& f, int cell) {
    return static_cast<uint16_t>(f[2240 + 2 * (cell - 1)] | f[2241 + 2 * (cell - 1)] << 8);
}
void setLink(std::vector<uint8_t>& f, int cell, uint16_t link) {
    f[2240 + 2 * static_cast<size_t>(cell - 1)] = static_cast<uint8_t>(link & 0xFF);
    f[2241 + 2 * static_cast<size_t>(cell - 1)] = static_cast<uint8_t>(link >> 8);
}
constexpr size_t kBlock = 0, kDirs = 320, kHp = 640, kRate = 960, kSpeed = 1280, kMissile = 1600,
                 kShot = 1920;
size_t at(size_t array, int cell) {
    return array + static_cast<size_t>(cell - 1);
}

TEST(MissionTool, OutpostCompilesToTheBytesItDescribes) {
    const fs::path dir = freshDirectory();
    const std::vector<uint8_t> f = compiled(dir, "outpost.txt");
    ASSERT_EQ(f.size(), 2936u + 42u);  // one release

    // Blocks: space at the top, a hangar of three tiles in row 20.
    EXPECT_EQ(f[at(kBlock, 1)], 255);
    EXPECT_EQ(f[at(kBlock, 204)], 5);
    EXPECT_EQ(f[at(kBlock, 206)], 7);
    EXPECT_EQ(f[at(kBlock, 320)], 2);

    // The hangar: master 204 at the top left, its two other cells linked to it.
    for (int c : {204, 205, 206}) {
        EXPECT_EQ(s8(f[at(kHp, c)]), 6) << c;
        EXPECT_EQ(linkAt(f, c), 204) << c;
    }
    EXPECT_EQ(linkAt(f, 242), 242);  // the linked fuel tank
    EXPECT_EQ(s8(f[at(kHp, 242)]), 2);
    EXPECT_EQ(linkAt(f, 268), 0);  // the plain bunker
    EXPECT_EQ(s8(f[at(kHp, 268)]), 3);

    // The turret: up (10h), down-left (04h), down-right (08h).
    EXPECT_EQ(f[at(kDirs, 227)], 0x1C);
    EXPECT_EQ(f[at(kSpeed, 227)], 2);
    EXPECT_EQ(f[at(kShot, 227)], 3);
    EXPECT_EQ(f[at(kRate, 227)], 3);
    EXPECT_EQ(f[at(kMissile, 153)], 1);
    EXPECT_EQ(f[at(kRate, 153)], 7);

    // The palette chunk as an ILBM has it.
    const std::vector<uint8_t> header(f.begin() + 2880, f.begin() + 2888);
    EXPECT_EQ(header, (std::vector<uint8_t>{'C', 'M', 'A', 'P', 0, 0, 0, 48}));
    EXPECT_EQ(f[2888 + 3 * 3], 0xE0);  // colour 3, red
    EXPECT_EQ(f[2888 + 3 * 15 + 2], 0x10);

    // The flight record of cell 56: the label "loop" is position 5.
    std::vector<int> record;
    for (size_t i = 2936; i < f.size(); ++i) record.push_back(s8(f[i]));
    const std::vector<int> expected = {56, 0,  5,  2, 20, 0, 3, -2, 0x20, 2, 10, -3, 2, 2,
                                       3,  40, -1, 5, 0,  0, 0, 0,  0,    0, 0,  0,  0, 0,
                                       0,  0,  0,  0, 0,  0, 0, 0,  0,    0, 0,  0,  0, 0};
    EXPECT_EQ(record, expected);
}

TEST(MissionTool, PatrolCompilesShapesPartsAndEveryFlightCommand) {
    const fs::path dir = freshDirectory();
    const std::vector<uint8_t> f = compiled(dir, "patrol.txt");
    ASSERT_EQ(f.size(), 2936u + 3 * 42u);

    // The L shape: master 183 with 184 beside it and 193 below, not 194.
    for (int c : {183, 184, 193}) EXPECT_EQ(linkAt(f, c), 183) << c;
    EXPECT_EQ(linkAt(f, 194), 0);
    EXPECT_EQ(f[at(kHp, 194)], 0);
    // The 2 x 2 depot: the master holds the target's hit points, the others one each.
    EXPECT_EQ(f[at(kHp, 217)], 12);
    for (int c : {218, 227, 228}) {
        EXPECT_EQ(f[at(kHp, c)], 1) << c;
        EXPECT_EQ(linkAt(f, c), 217) << c;
    }
    // A turret without a target.
    EXPECT_EQ(f[at(kDirs, 244)], 0xC0);
    EXPECT_EQ(f[at(kHp, 244)], 0);

    // A record's cell, then its first 18 bytes.
    auto record = [&](size_t k) {
        const size_t start = 2936 + 42 * k;
        std::vector<int> r = {f[start] | f[start + 1] << 8};
        for (size_t i = start + 2; i < start + 20; ++i) r.push_back(s8(f[i]));
        return r;
    };
    // Records in ascending cell order. "wait turn" takes the opcode of the turn after it.
    EXPECT_EQ(record(0),
              (std::vector<int>{85, 9, 3, 10, 0, 4, -2, -1, 1, -4, -4, -2, 2, 4, 30, -2, 0, 0, 5}));
    EXPECT_EQ(record(1),
              (std::vector<int>{128, 17, 1, 8, -2, 2, 8, 2, 2, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record(2),
              (std::vector<int>{142, 0, 0, -7, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MissionTool, FixturesComeBackByteForByteAndTextForText) {
    const fs::path dir = freshDirectory();
    for (const char* fixture : {"outpost.txt", "patrol.txt"})
        expectRoundTrip(dir, compiled(dir, fixture), fixture);
}

// Files the compiler would never write: each must still come back exactly.
TEST(MissionTool, AnyFileComesBackByteForByte) {
    const fs::path dir = freshDirectory();
    const std::vector<uint8_t> good = compiled(dir, "patrol.txt");
    auto withRecord = [](std::vector<uint8_t> f, uint16_t cell, std::vector<uint8_t> bytes) {
        bytes.resize(40, 0);
        f.push_back(static_cast<uint8_t>(cell & 0xFF));
        f.push_back(static_cast<uint8_t>(cell >> 8));
        f.insert(f.end(), bytes.begin(), bytes.end());
        return f;
    };
    std::vector<uint8_t> header(good.begin(), good.begin() + 2936);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"cut inside the arrays", std::vector<uint8_t>(good.begin(), good.begin() + 1000)},
        {"cut inside the palette", std::vector<uint8_t>(good.begin(), good.begin() + 2900)},
        {"no records", header},
        {"a record cut short", std::vector<uint8_t>(good.begin(), good.end() - 5)},
        {"records out of order and repeated",
         withRecord(withRecord(good, 17, {7, 1, 5, 2, 0}), 17, {8, 2, 3, 0, 1})},
        {"records for cells that do not exist",
         withRecord(withRecord(header, 0, {5, 1}), 321, {5, 1, 1, 1, 1})},
        // Every opcode, a fire whose turn has a stray first byte, a jump into a command
        // and past the table, commands cut off at byte 39, negative template and hit
        // points of 255.
        {"odd scripts",
         withRecord(withRecord(header, 5,
                               {static_cast<uint8_t>(-3),
                                255,
                                0,
                                0,
                                0xFE,
                                0x30,
                                3,
                                0xFD,
                                0xFC,
                                1,
                                2,
                                3,
                                4,
                                0xFF,
                                7,
                                0xFF,
                                200,
                                0xFB,
                                0x80,
                                0,
                                0xFD,
                                1,
                                1,
                                0,
                                0xFE,
                                0,
                                0,
                                0}),
                    6, {9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x01, 0x7F})},
    };
    // "CMAP" inside the arrays, a chunk header of another length, stray links and
    // hit points.
    std::vector<uint8_t> odd = good;
    odd[700] = 'C', odd[701] = 'M', odd[702] = 'A', odd[703] = 'P';
    odd[2887] = 47;
    setLink(odd, 300, 999);
    odd[at(kHp, 301)] = 0x80;
    setLink(odd, 184, 1);   // the L's part now points elsewhere
    odd[at(kHp, 218)] = 3;  // the depot's parts no longer agree
    cases.push_back({"damaged arrays", odd});
    // Bytes of no meaning at all.
    uint32_t seed = 12345;
    for (size_t length : {size_t{2936 + 42 * 3 + 11}, size_t{3000}}) {
        std::vector<uint8_t> noise(length);
        for (uint8_t& b : noise) {
            seed = seed * 134775813u + 1;
            b = static_cast<uint8_t>(seed >> 24);
        }
        cases.push_back({"noise of " + std::to_string(length), noise});
    }
    for (const auto& [what, bytes] : cases) expectRoundTrip(dir, bytes, what);
}

TEST(MissionTool, CompileNamesTheLineAndTheFault) {
    const fs::path dir = freshDirectory();
    const std::string source = slurp(kMissions / "outpost.txt");
    struct Case {
        const char* find;
        const char* replace;
        const char* fault;
    };
    const Case cases[] = {
        {"target 6 size 3x1", "target 6 size 4x1", "size takes WIDTHxHEIGHT"},
        {"cell 3,20", "cell 8,20", "reaches past the right edge"},
        {"cell 7,26", "cell 5,20", "which has hit points or a link of its own"},
        {"target 4\n", "target 4 hp 3\n", "a target sets the cell's hit points"},
        {"jump loop", "jump nowhere", "no label \"nowhere\""},
        {"gr gr gr h1", "gr gr xx h1", "\"xx\" is not in the legend"},
        {"  colour 15 f04010", "", "colour 15 is missing"},
        {"turret up+down-left", "turret up+sideways", "turret takes directions"},
        {"fire down speed 2 wait 10", "fire down speed 2 wait turn\n    stop",
         "the next command must be a turn"},
        {"fly 20 0 3",
         "fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n"
         " fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n fly 20 0 3\n",
         "takes 41 bytes; 38 fit"},
        {"    .. .. .. .. .. .. .. .. .. ..  # 9\n", "", "the map has 31 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        std::string text = source;
        const size_t pos = text.find(c.find);
        ASSERT_NE(pos, std::string::npos);
        text.replace(pos, std::string(c.find).size(), c.replace);
        writeFile(dir / "broken.txt", std::vector<uint8_t>(text.begin(), text.end()));
        fs::remove(dir / "out");
        const ToolRun run = runTool(dir, {"mission-compile", "broken.txt", "out"});
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.output.find("broken.txt:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

TEST(MissionTool, CheckNamesEveryFault) {
    const fs::path dir = freshDirectory();
    tool(dir, {"sprite-compile", (kMissions / "tiles.sprites.txt").string(), "blocks.spr"});
    const std::vector<uint8_t> good = compiled(dir, "outpost.txt");
    for (const char* fixture : {"outpost.txt", "patrol.txt"}) {
        const ToolRun run = runTool(dir, {"check", (kMissions / fixture).string(), "blocks.spr"});
        EXPECT_EQ(run.code, 0) << fixture << ": " << run.output;
    }

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> faults;
    };
    auto record = [](std::vector<uint8_t>& f, uint16_t cell, uint8_t templ) {
        std::vector<uint8_t> r(42, 0);
        r[0] = static_cast<uint8_t>(cell & 0xFF);
        r[1] = static_cast<uint8_t>(cell >> 8);
        r[2] = templ;
        r[3] = 1;  // a flyer of 0 hit points would be warned about
        f.insert(f.end(), r.begin(), r.end());
    };
    // The commands of cell 56's script, the one flight record of the fixture.
    auto script = [](std::vector<uint8_t>& f, std::vector<int> commands) {
        std::fill(f.begin() + 2940, f.begin() + 2978, 0);
        for (size_t k = 0; k < commands.size(); ++k)
            f[2940 + k] = static_cast<uint8_t>(commands[k]);
    };
    const std::vector<Case> cases = {
        {"part without hit points",
         [](auto& f) { f[at(kHp, 205)] = 0; },
         {"cell 205 (column 4, row 20): linked to cell 204 but its hit points are 0"}},
        {"master wrecked",
         [](auto& f) { f[at(kHp, 204)] = 0xFB; },
         {"cell 204 (column 3, row 20): a master but its hit points are -5"}},
        {"link to a cell that is no master",
         [](auto& f) { setLink(f, 205, 206); },
         {"cell 205 (column 4, row 20): linked to cell 206, which is not a master (its link "
          "is 204)",
          "cell 205 (column 4, row 20): linked to cell 206 but lies outside the 3 x 3 cells"}},
        {"part beyond the 3 x 3 cells",
         [](auto& f) {
             f[at(kHp, 208)] = 1;
             setLink(f, 208, 204);
         },
         {"cell 208 (column 7, row 20): linked to cell 204 but lies outside the 3 x 3 cells"}},
        {"target across the right edge",
         [](auto& f) {
             f[at(kHp, 210)] = f[at(kHp, 211)] = 1;
             setLink(f, 210, 210);
             setLink(f, 211, 210);
         },
         {"cell 211 (column 0, row 21): linked to cell 210 but its target crosses the right "
          "edge"}},

        {"block the bank lacks",
         [](auto& f) { f[at(kBlock, 9)] = 11; },
         {"cell 9 (column 8, row 0): block 11, but the blocks bank has 11 sprites"}},
        {"CMAP in the arrays",
         [](auto& f) {
             f[at(kShot, 300)] = 'C', f[at(kShot, 301)] = 'M', f[at(kShot, 302)] = 'A',
                         f[at(kShot, 303)] = 'P';
         },
         {"\"CMAP\" at offset 2219 (cellShotTemplate of cell 300 (column 9, row 29))",
          "warning: cell 300 (column 9, row 29): shot template 67", "warning: cell 301",
          "warning: cell 302",
          "warning: cell 303 (column 2, row 30): "
          "shot template 80"}},
        {"turn without a rate",
         [&](auto& f) {
             script(f, {5, 1, 1, -3, 1, 1, 0, 5, -5});
         },
         {"cell 56 (column 5, row 5): flight script: turn rate 0 at byte 8"}},
        {"jumps in a ring",
         [&](auto& f) {
             script(f, {-1, 4, -1, 2});
         },
         {"cell 56 (column 5, row 5): flight script: jumps at byte 2 never reach a command"}},
        {"a flight past the script's end",
         [&](auto& f) {
             script(f, {-1, 39}), f[2938 + 39] = 1;
         },
         {"flight at byte 39 reads byte 41, past the script's 41 bytes",
          "command at byte 42 lies past the script's 41 bytes"}},
        {"no chunk", [](auto& f) { f[2880] = 'X'; }, {"no \"CMAP\" at offset 2880"}},
        {"chunk length",
         [](auto& f) { f[2887] = 64; },
         {"the palette chunk's length is 64, not 48"}},
        {"short file",
         [](auto& f) { f.resize(2000); },
         {"the file is 2000 bytes long", "no \"CMAP\"", "the palette chunk's length is 0, not 48"}},
        {"record cut short",
         [](auto& f) { f.erase(f.end() - 2, f.end()); },
         {"the file ends 40 bytes into a flight record"}},
        {"too long for the palette loader",
         [&](auto& f) {
             for (int i = 0; i < 700; ++i) record(f, 56, 5);
         },
         {"the file is 32378 bytes long; the palette loader takes at most 32000",
          "cell 56 (column 5, row 5): 701 flight records name it (1, 2, 3, ..., 701); the "
          "last one wins"}},
        {"records for missing cells",
         [&](auto& f) {
             record(f, 0, 5);
             record(f, 321, 5);
         },
         {"flight record 2 names cell 0", "flight record 3 names cell 321"}},
        {"no targets",
         [](auto& f) {
             for (int c = 1; c <= 320; ++c) f[at(kHp, c)] = 0, setLink(f, c, 0);
         },
         // The guns lose their targets too, which the check also says.
         {"no ground targets",
          "warning: cell 153 (column 2, row 15): a missile launcher but its hit points are 0",
          "warning: cell 227 (column 6, row 22): a turret but its hit points are 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> f = good;
        c.damage(f);
        writeFile(dir / "mapl1", f);
        const ToolRun run = runTool(dir, {"check", "mapl1", "blocks.spr"});
        EXPECT_EQ(run.code, 1);
        for (const std::string& fault : c.faults)
            EXPECT_NE(run.output.find(fault), std::string::npos) << run.output;
        // Nothing but the faults named: every line is one of them.
        std::istringstream lines(run.output);
        size_t count = 0;
        for (std::string line; std::getline(lines, line);) ++count;
        EXPECT_EQ(count, c.faults.size()) << run.output;
    }
}

// Values the game loads and guards where it uses them are warnings: the check names
// them and still passes the map, as the build does.
TEST(MissionTool, CheckWarnsAboutWhatTheGameOnlyCopesWith) {
    const fs::path dir = freshDirectory();
    tool(dir, {"sprite-compile", (kMissions / "tiles.sprites.txt").string(), "blocks.spr"});
    const std::vector<uint8_t> good = compiled(dir, "outpost.txt");
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"link past the map",
         [](auto& f) { setLink(f, 268, 321); },
         {"warning: cell 268 (column 7, row 26): link 321 is not a cell (0 or 1..320): a shot "
          "here takes the cell as unlinked"}},
        {"shot template on a turret",
         [](auto& f) {
             f[at(kHp, 227)] = 3;
             f[at(kDirs, 227)] = 0x10;
             f[at(kShot, 227)] = 23;
         },
         {"warning: cell 227 (column 6, row 22): shot template 23; the templates end at 22: its "
          "turret fires nothing"}},
        {"shot template where nothing fires",
         [](auto& f) {
             f[at(kDirs, 227)] = 0;
             f[at(kShot, 227)] = 255;
         },
         {"warning: cell 227 (column 6, row 22): shot template 255; the templates end at 22, "
          "but no turret here fires it"}},
        {"release template",
         [](auto& f) { f[2938] = 23; },
         {"warning: cell 56 (column 5, row 5): releases template 23; the templates end at 22: "
          "it releases nothing"}},

        // Guns that never fire: the spawner lets a cell's turret and missile act only
        // while its hit points are above 0.
        {"turret on a wrecked target",
         [](auto& f) { f[at(kHp, 227)] = 0; },
         {"warning: cell 227 (column 6, row 22): a turret but its hit points are 0: it never "
          "fires"}},
        {"missile launcher on a negative target",
         [](auto& f) { f[at(kHp, 153)] = 0xFD; },
         {"warning: cell 153 (column 2, row 15): a missile launcher but its hit points are -3: "
          "it never fires"}},
        {"turret and missile on no target",
         [](auto& f) {
             f[at(kHp, 227)] = 0;
             f[at(kMissile, 227)] = 1;
         },
         {"warning: cell 227 (column 6, row 22): a turret and a missile launcher but its hit "
          "points are 0: they never fire"}},
        // A flyer's hit points are counted down before the test for 0.
        {"flyer of 0 hit points",
         [](auto& f) { f[2939] = 0; },
         {"warning: cell 56 (column 5, row 5): releases template 5 with 0 hit points: the "
          "flyer takes 256 hits"}},
        {"flyer of 0 hit points from the last template",
         [](auto& f) { f[2938] = 22, f[2939] = 0; },
         {"warning: cell 56 (column 5, row 5): releases template 22 with 0 hit points: the "
          "flyer takes 256 hits"}},
        {"0 hit points where a shot template releases nothing",
         [](auto& f) { f[2938] = 4, f[2939] = 0; },
         {}},
        {"0 hit points where a template past the table releases nothing",
         [](auto& f) { f[2938] = 23, f[2939] = 0; },
         {"warning: cell 56 (column 5, row 5): releases template 23; the templates end at 22: "
          "it releases nothing"}},
        // Block 255 leaves a cell black: its target is there, but nobody sees it.
        {"target without a block",
         [](auto& f) { f[at(kBlock, 268)] = 255; },
         {"warning: cell 268 (column 7, row 26): a target on a cell without a block: it cannot "
          "be seen"}},
        {"part of a building without a block",
         [](auto& f) { f[at(kBlock, 205)] = 255; },
         {"warning: cell 205 (column 4, row 20): a target on a cell without a block: it cannot "
          "be seen"}},
        {"no block where there is no target", [](auto& f) { f[at(kBlock, 207)] = 255; }, {}},
        // Turret shots of speed 0 only drift with the map; missiles are aimed, whatever the
        // cell's speed (cell 153 fires one at speed 0 in the fixture itself).
        {"turret of speed 0",
         [](auto& f) { f[at(kSpeed, 227)] = 0; },
         {"warning: cell 227 (column 6, row 22): a turret of speed 0: its shots stand still on "
          "the map"}},
        {"turret of speed 0 on no target",
         [](auto& f) {
             f[at(kSpeed, 227)] = 0;
             f[at(kHp, 227)] = 0;
         },
         {"warning: cell 227 (column 6, row 22): a turret but its hit points are 0: it never "
          "fires",
          "warning: cell 227 (column 6, row 22): a turret of speed 0: its shots stand still on "
          "the map"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> f = good;
        c.damage(f);
        writeFile(dir / "mapl1", f);
        const ToolRun run = runTool(dir, {"check", "mapl1", "blocks.spr"});
        EXPECT_EQ(run.code, 0) << run.output;
        std::string expected;
        for (const std::string& w : c.warnings) expected += "mapl1: " + w + "\n";
        expected += "mapl1: no faults";
        if (!c.warnings.empty())
            expected += ", " + std::to_string(c.warnings.size()) +
                        (c.warnings.size() == 1 ? " warning" : " warnings");
        expected += "\n";
        EXPECT_EQ(run.output, expected);

        // And the game takes the map as it is.
        MissionMap map;
        EXPECT_EQ(parseMission(f, map, 11), "");
    }
}

// A mission flown by holding Fire alone, so that its figures can be worked out frame by
// frame. The ship starts at x 150 flying up: its shots rise up column 4, one every ten
// frames from frame 1, six lines a frame up the screen while the map rolls three, and
// the spawner runs in frames 10, 20, 30 and 40.
// - Frame 10: the two flyers of row 31 come out; the row has left the spawner's window
//   before their cells could release again. The second flyer's 0 hit points take 256
//   hits: 3 + 256.
// - Frame 30: the gun of cell 6,25 is in the window for the first time and fires three
//   shots. The one to the right is on the screen after frames 30 to 46, the one down and
//   right after frames 30 to 44 (then below the play area), the one up and right never
//   (it starts above the screen).
// - Frame 31: the third shot of the ship wrecks the 3 x 1 building, gun and all. Frames
//   41 and 48: the fourth and fifth take the two hit points of cell 4,24, whose turret
//   and missile wait for spawner run 256. Won in frame 48, after 4 time points.
std::string measuredMission() {
    std::string s = "legend\n  bu 133\n\nmap\n";
    for (int row = 0; row < 32; ++row)
        s += row == 24   ? "  .. .. .. .. bu .. .. .. .. ..\n"
             : row == 25 ? "  .. .. .. .. bu bu bu .. .. ..\n"
                         : "  .. .. .. .. .. .. .. .. .. ..\n";
    s += "\npalette\n";
    for (int i = 0; i < 16; ++i) s += "  colour " + std::to_string(i) + " 808080\n";
    s += R"(
cell 4,25
  target 1 size 3x1
cell 6,25
  turret up-right+down-right+right speed 6 shot 1
cell 4,24
  target 2
  turret up speed 1 shot 1
  missile
  rate 255
cell 1,31
  release 5 hp 3
    fly 127 -8 0
cell 8,31
  release 6 hp 0
    fly 127 8 0
cell 3,0
  release 7 hp 6
    fly 127 0 0
cell 4,0
  release 7 hp 6
    fly 127 0 0
cell 5,0
  release 7 hp 5
    fly 127 0 0
)";
    return s;
}

TEST(MissionTool, DifficultyMeasuresTheMapAndReplaysTheRecording) {
    const fs::path dir = freshDirectory();
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "recordings");
    for (const char* name : {"blocks.spr", "ships.spr", "kravn.fnt", "intro.pak", "intro.dac",
                             "intro.lbm", "back.lbm", "final.lbm"})
        fs::copy_file(builtDataDirectory() / name, dir / "data" / name);
    const std::string source = measuredMission();
    writeFile(dir / "measured.txt", std::vector<uint8_t>(source.begin(), source.end()));
    tool(dir, {"mission-compile", "measured.txt", "data/mapl1"});
    const fs::path recording = dir / "recordings" / "mission1.rec";

    // Buildings and cells; hit points; turrets and launchers; turret speeds; spawner runs
    // between volleys (rate 0 and 255); turrets firing up; then what the replay met.
    const std::string mapColumns = "| 1 | 2, 4 | 3 | 2, 1 | 1-6 | 1-256 | 2 | ";
    // The second table: the three-cell target is the ground boss, the two sturdy flyers
    // released side by side at the top the flying one (the weaker third is not of it);
    // the top row never comes near, so the flyers are never met.
    const std::string bossColumns = "| 1 | 3, 1 | ";
    struct Case {
        const char* what;
        int fireFrames;  // 0: no recording
        std::string replayColumns;
        std::string bossReplayColumns;
    };
    const Case cases[] = {
        {"no recording", 0, "- | - | - | - | - | - | no recording |",
         "- | 2 x 6 | - | - | no recording |"},
        // 32 shot-frames on the screen in 48 frames. The boss falls 7 frames after it is
        // first seen; the first spawner run brings flyers at frame 10, and from then on
        // there is never a quiet second.
        {"won before the recording ends", 60, "2 | 259 | 0.7, 2 | 48 | 4 | 0 | won |",
         "0.2 | 2 x 6 | 0, 0, 0.0 | 0.3 | none |"},
        // 30 in 44.
        {"cut short", 44, "2 | 259 | 0.7, 2 | 44 | 4 | 0 | unfinished |",
         "0.2 | 2 x 6 | 0, 0, 0.0 | 0.3 | none |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(recording);
        if (c.fireFrames) writeFile(recording, std::vector<uint8_t>(c.fireFrames, 0x10));
        const ToolRun run = runTool(dir, {"difficulty", "data", "recordings", "1"});
        ASSERT_EQ(run.code, 0) << run.output;
        std::istringstream lines(run.output);
        std::string header, rule, row, gap, bossHeader, bossRule, bossRow, more;
        std::getline(lines, header);
        std::getline(lines, rule);
        std::getline(lines, row);
        std::getline(lines, gap);
        std::getline(lines, bossHeader);
        std::getline(lines, bossRule);
        std::getline(lines, bossRow);
        EXPECT_EQ(header.rfind("| mission | targets (buildings, cells) |", 0), 0u) << header;
        EXPECT_EQ(row, mapColumns + c.replayColumns);
        EXPECT_EQ(gap, "");
        EXPECT_EQ(bossHeader.rfind("| mission | ground boss (cells, hit points) |", 0), 0u)
            << bossHeader;
        EXPECT_EQ(bossRow, bossColumns + c.bossReplayColumns);
        EXPECT_FALSE(std::getline(lines, more)) << run.output;
    }

    // The runner that CI replays the recordings with flies the same flight.
    writeFile(recording, std::vector<uint8_t>(60, 0x10));
    const CommandResult replay = runCommand(
        std::string(ZANDORK_HEADLESS) + " --fps 0 --data " + shellQuote((dir / "data").string()) +
        " --mission 1 --replay " + shellQuote(recording.string()));
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find(
                  "{\"replay\":\"won\",\"mission\":1,\"frames\":48,\"timePoints\":4,\"ships\":20,"),
              std::string::npos)
        << replay.output;

    // A mission the data lacks, a recordings directory that is not there, a mission past
    // the ten.
    const ToolRun missing = runTool(dir, {"difficulty", "data", "recordings", "2"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("mapl2\": file not found"), std::string::npos) << missing.output;
    const ToolRun nowhere = runTool(dir, {"difficulty", "data", "recordngs", "1"});
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_NE(nowhere.output.find("\"recordngs\": no such directory"), std::string::npos)
        << nowhere.output;
    EXPECT_EQ(runTool(dir, {"difficulty", "data", "recordings", "11"}).code, 2);
}

TEST(MissionTool, RenderDrawsTheWholeMapThroughTheGame) {
    const fs::path dir = freshDirectory();
    tool(dir, {"sprite-compile", (kMissions / "tiles.sprites.txt").string(), "blocks.spr"});
    tool(dir, {"mission-compile", (kMissions / "outpost.txt").string(), "mapl7"});
    tool(dir, {"render-mission", "mapl7", "blocks.spr", "plain.png"});
    tool(dir, {"render-mission", "mapl7", "blocks.spr", "marked.png", "--overlay"});
    const auto plain = readPngRgb((dir / "plain.png").string());
    const auto marked = readPngRgb((dir / "marked.png").string());
    ASSERT_TRUE(plain && marked);
    ASSERT_EQ(plain->width, 320);
    ASSERT_EQ(plain->height, 1024);
    ASSERT_EQ(marked->width, 320);
    ASSERT_EQ(marked->height, 1024);
    auto pixel = [](const RgbImage& im, int x, int y) {
        return im.pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
    };
    // Space at the top is colour 0; the road's tile (block 1) runs down column 4 with its
    // black kerb at x = 10 of the tile and its grey surface (colour 6, 808890 in the
    // source, 6 bits a component on the way) inside.
    EXPECT_EQ(pixel(*plain, 5, 5), 0x000000u);
    EXPECT_EQ(pixel(*plain, 4 * 32 + 10, 1000), 0x000000u);
    EXPECT_EQ(pixel(*plain, 4 * 32 + 12, 1000), 0x828a92u);
    // The overlay outlines the hangar at the edge of its first cell and leaves the
    // middle of the road alone.
    EXPECT_NE(pixel(*marked, 3 * 32, 20 * 32 + 16), pixel(*plain, 3 * 32, 20 * 32 + 16));
    EXPECT_EQ(pixel(*marked, 4 * 32 + 12, 1000), pixel(*plain, 4 * 32 + 12, 1000));

    // A damaged file is refused with a message, not drawn.
    writeFile(dir / "short", std::vector<uint8_t>(100, 0));
    const ToolRun run = runTool(dir, {"render-mission", "short", "blocks.spr", "x.png"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.output.find("short"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace zk::test
