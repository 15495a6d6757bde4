// The files a player's system can hand the game, as an adversary would set them up:
// directories, FIFOs and device nodes where files belong, unreadable and huge files,
// read errors, and two games on one directory at once. Each ends with a message and
// no hang, no abort, and no record lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "file_nodes.h"
#include "files/file_read.h"
#include "files/file_write.h"
#include "kit/settings/data_home.h"
#include "kit/settings/settings.h"
#include "test_support.h"
#include "whole_game_support.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
using test::GameDirectory;
using test::GameRun;
using test::isNode;
using test::makeNode;
using test::Node;

constexpr const char* kQuitAtTitle = "0+1500 quit\n";
const std::vector<uint16_t> kRecords = {0, 6, 7, 8, 9, 10, 11, 12, 13, 14};

struct HostileCase {
    const char* name;
    const char* file;  // in the game's directory
    Node node;
    const char* extra;  // more options of the runner, with DIR for the directory
    int exitCode;
    const char* said;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, IsNamedAndLeftAsItWas) {
    const HostileCase& c = GetParam();
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    game.setBestTimes(kRecords);
    const fs::path node = game.path() / c.file;
    if (!makeNode(node, c.node)) GTEST_SKIP() << "cannot make " << node << " here";
    std::string extra = c.extra;
    if (const size_t at = extra.find("DIR"); at != std::string::npos)
        extra.replace(at, 3, test::shellQuote(game.path().string()));
    const GameRun run = game.run(kQuitAtTitle, extra);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_TRUE(isNode(node, c.node)) << node << " was replaced";
    if (std::string(c.file) != "best") {
        EXPECT_EQ(game.bestTimes(), kRecords);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, HostileFile,
    ::testing::Values(
        // "best" that cannot be read: played without keeping records, never written over.
        HostileCase{"BestIsADirectory", "best", Node::Directory, "", 0,
                    "\"best\": is a directory, not a file; this game's records will not be kept"},
        HostileCase{"BestIsAFifo", "best", Node::Fifo, "", 0,
                    "\"best\": is a pipe (FIFO), not a file; this game's records will not be kept"},
        // A data file that is not one is named with what it is, at once.
        HostileCase{"DataFileIsAFifo", "back.lbm", Node::Fifo, "", 1,
                    "\"back.lbm\": is a pipe (FIFO), not a file"},
        HostileCase{"DataFileIsADevice", "kravn.fnt", Node::Device, "", 1,
                    "\"kravn.fnt\": is a device, not a file"},
        HostileCase{"DataFileIsHuge", "blocks.spr", Node::HugeSparse, "", 1,
                    "\"blocks.spr\": is larger than any such file can be"},
        // Outputs never replace or write through what is not a file.
        HostileCase{"WavIsADevice", "sound.wav", Node::Device, "--wav DIR/sound.wav", 1,
                    "sound.wav: is a device, not a file"},
        HostileCase{"TraceIsAFifo", "trace.fifo", Node::Fifo, "--trace DIR/trace.fifo", 1,
                    "trace.fifo: is a pipe (FIFO), not a file"},
        HostileCase{"DemoOutIsADirectory", "out", Node::Directory, "--demo-out DIR/out", 1,
                    "out: is a directory, not a file"}),
    [](const ::testing::TestParamInfo<HostileCase>& param) {
        return std::string(param.param.name);
    });

TEST(FileLayer, ReadErrorsAndSizesComeBackAsWords) {
    const fs::path dir = test::freshDirectory();
    test::writeFile(dir / "f", std::vector<uint8_t>(100, 7));
    FileRead r = readFile(dir / "f", 100);
    ASSERT_TRUE(r.ok()) << r.fault;
    EXPECT_EQ(r.bytes.size(), 100u);
    EXPECT_EQ(readFile(dir / "f", 99).status, FileRead::Status::TooLarge);
    EXPECT_EQ(readFile(dir / "missing", 99).status, FileRead::Status::Missing);
    // The disk fails in the middle of the file.
    static int calls = 0;
    calls = 0;
    r = readFile(dir / "f", 100, FileKinds::RegularOnly, [](int, void*, size_t) -> ssize_t {
        if (++calls == 1) return 10;
        errno = EIO;
        return -1;
    });
    EXPECT_EQ(r.status, FileRead::Status::ReadError);
    EXPECT_EQ(r.fault, "read error: Input/output error");
    // A pipe is read once, whole, where pipes are taken; refused elsewhere.
    ASSERT_TRUE(makeNode(dir / "p", Node::Fifo));
    EXPECT_EQ(readFile(dir / "p", 100).status, FileRead::Status::NotAFile);
    const std::string writer = "printf 'abc' > " + test::shellQuote((dir / "p").string()) + " &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    r = readFile(dir / "p", 100, FileKinds::RegularOrPipe);
    ASSERT_TRUE(r.ok()) << r.fault;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "abc");

    // A writer that was waiting for a reader writes and is gone by the time the reader
    // has looked at what it opened: what it wrote is still read, not lost with a second
    // open that would then wait for ever for a writer. (Here another reader holds the
    // pipe while the writer comes and goes, as the reader's own first look does.)
    const int holder = ::open((dir / "p").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    const int gone = ::open((dir / "p").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(gone, 0);
    ASSERT_EQ(::write(gone, "xyz", 3), 3);
    ::close(gone);
    auto late = std::async(std::launch::async,
                           [&] { return readFile(dir / "p", 100, FileKinds::RegularOrPipe); });
    if (late.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the stuck reader go before failing: a writer that writes nothing.
        ::close(::open((dir / "p").c_str(), O_WRONLY));
        ::close(holder);
        FAIL() << "the reader waits for a writer that has already written";
    }
    ::close(holder);
    r = late.get();
    ASSERT_TRUE(r.ok()) << r.fault;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "xyz");
}

TEST(FileLayer, AnOutputReplacesAFileButNotALinkedDevice) {
    const fs::path dir = test::freshDirectory();
    const std::vector<uint8_t> bytes = {1, 2, 3};
    std::string fault;
    ASSERT_TRUE(writeOutputFile(dir / "out", bytes, &fault)) << fault;
    EXPECT_EQ(test::readFile(dir / "out"), bytes);
    // A link to a directory, and a dangling link: the first is refused, the second is
    // replaced by the file (the link itself, not what it names).
    fs::create_directory(dir / "d");
    fs::create_symlink(dir / "d", dir / "to-dir");
    EXPECT_FALSE(writeOutputFile(dir / "to-dir", bytes, &fault));
    EXPECT_EQ(fault, "is a directory, not a file");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_TRUE(writeOutputFile(dir / "dangling", bytes, &fault)) << fault;
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_FALSE(fs::is_symlink(dir / "dangling"));
}

// A "best" the player protected or linked elsewhere: a read-only one is left as it is
// (the game says its records were not kept), a linked one is changed where it lives and
// stays a link.
TEST(FileLayer, AProtectedOrLinkedBestIsRespected) {
    const std::string win =
        "0+1500 fire\n3 none\n50 fire\n55 none\n120 pause\n120+100 none\n120+6000 quit\n";
    const std::vector<uint16_t> none(10, 65535);
    {
        GameDirectory game({1, 1, 0}, {{1, "win"}});
        game.setBestTimes(none);
        fs::permissions(game.path() / "best", fs::perms::owner_read | fs::perms::group_read);
        const GameRun run = game.run(win);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("\"best\": cannot be written"), std::string::npos) << run.output;
        EXPECT_EQ(game.bestTimes(), none);
        EXPECT_EQ(fs::status(game.path() / "best").permissions() & fs::perms::owner_write,
                  fs::perms::none);
    }
    {
        GameDirectory game({1, 1, 0}, {{1, "win"}});
        fs::create_directory(game.path() / "synced");
        const fs::path elsewhere = game.path() / "synced" / "my-best";
        game.setBestTimes(none);
        fs::rename(game.path() / "best", elsewhere);
        fs::create_symlink(elsewhere, game.path() / "best");
        const GameRun run = game.run(win);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(fs::is_symlink(game.path() / "best"));
        EXPECT_LT(game.bestTimes()[0], 65535);  // read through the link
    }
}

// Many pairs of games on one directory at once, each setting the record of its own
// mission: every record is kept, every time.
TEST(FileLayer, TwoGamesAtOnceKeepBothRecords) {
    GameDirectory game({1, 2, 0}, {{1, "win"}, {2, "win"}});
    const std::string keys =
        "0+1500 fire\n3 none\n50 fire\n55 none\n120 pause\n120+100 none\n120+6000 quit\n";
    std::ofstream(game.path() / "keys.txt", std::ios::trunc) << keys;
    const std::string dir = test::shellQuote(game.path().string());
    auto runner = [&](int mission) {
        return std::string(ZANDORK_HEADLESS) + " --data " + dir + " --input " + dir +
               "/keys.txt --mission " + std::to_string(mission) + " >/dev/null 2>&1";
    };
    const std::string both = "(" + runner(1) + ") & (" + runner(2) + ") & wait";
    const std::vector<uint16_t> none(10, 65535);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        game.setBestTimes(none);
        ASSERT_EQ(std::system(both.c_str()), 0);
        const std::vector<uint16_t> best = game.bestTimes();
        ASSERT_EQ(best.size(), 10u);
        EXPECT_LT(best[0], 65535);
        EXPECT_LT(best[1], 65535);
        for (size_t k = 2; k < 10; ++k) EXPECT_EQ(best[k], 65535);
        for (const auto& entry : fs::directory_iterator(game.path()))
            EXPECT_NE(entry.path().filename().string().rfind("best.tmp", 0), 0u) << entry.path();
    }
}

// Scripts and recordings named on the runner's command line: read once (a pipe too),
// and what is not one is named.
TEST(FileLayer, TheRunnersInputsAreReadOnceAndNamed) {
    GameDirectory game({1, 1, 0}, {{1, "win"}});
    const std::string runner =
        std::string(ZANDORK_HEADLESS) + " --data " + test::shellQuote(game.path().string());
    // Through a pipe, with a header line: the header and the keys come from one read.
    auto piped = test::runCommand(
        "bash -c " + test::shellQuote(runner + " --input <(printf '#! fps 35\\n0+1500 quit\\n')"));
    EXPECT_EQ(piped.exitCode, 0) << piped.output;
    EXPECT_NE(piped.output.find(test::kFarewell), std::string::npos) << piped.output;
    auto directory =
        test::runCommand(runner + " --input " + test::shellQuote(game.path().string()));
    EXPECT_EQ(directory.exitCode, 2) << directory.output;
    EXPECT_NE(directory.output.find(": is a directory, not a file"), std::string::npos)
        << directory.output;
    auto nowhere = test::runCommand(std::string(ZANDORK_HEADLESS) + " --data /nonexistent/zandork");
    EXPECT_EQ(nowhere.exitCode, 1) << nowhere.output;
    EXPECT_NE(nowhere.output.find("/nonexistent/zandork: no such directory"), std::string::npos)
        << nowhere.output;
    auto empty = test::runCommand(runner + " --mission 1 --replay ''");
    EXPECT_EQ(empty.exitCode, 2) << empty.output;
    EXPECT_NE(empty.output.find("--replay needs a file name"), std::string::npos) << empty.output;
}

TEST(FileLayer, ASettingsFileWithAByteOrderMarkKeepsItsFirstSection) {
    Settings settings;
    std::vector<std::string> warnings;
    parseSettings("\xEF\xBB\xBF[game]\nfps = 50\n", "settings.ini", settings, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(settings.fps, 50);
    for (const char* no : {"0", "no", "False", "OFF"}) EXPECT_EQ(yesNo(no), false) << no;
    for (const char* yes : {"1", "yes", "True", "on"}) EXPECT_EQ(yesNo(yes), true) << yes;
    EXPECT_FALSE(yesNo("maybe"));
    // A value from outside is echoed with its control characters shown, not obeyed.
    Settings echoed;
    warnings.clear();
    applyEnvironment(
        [](const char* name) -> const char* {
            return std::string(name) == "ZANDORK_FPS" ? "\x1b[31mred" : nullptr;
        },
        echoed, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ZANDORK_FPS=\\x1b[31mred"), std::string::npos) << warnings[0];
}

// Where the window keeps its copy of the data: a data home that is a file, or no home
// at all, is said with what to set, and the game still finds its data.
TEST(FileLayer, AnUnusableDataHomeIsSaidAndTheInstalledDataServes) {
    const fs::path dir = test::freshDirectory();
    const fs::path shipped = dir / "prefix/share/zandork/data";
    fs::create_directories(shipped);
    fs::create_directories(dir / "prefix/bin");
    test::writeFile(shipped / "ships.spr", {1, 2, 3});
    test::writeFile(dir / "a-file", {0});
    const std::string file = (dir / "a-file").string();
    std::vector<std::string> warnings;
    auto fileHome = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_DATA_HOME" ? file.c_str() : nullptr;
    };
    EXPECT_TRUE(fs::equivalent(
        findDataDirectory("", fileHome, dir / "prefix/bin/zandork", warnings), shipped));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("set XDG_DATA_HOME"), std::string::npos) << warnings.back();
    warnings.clear();
    auto noHome = [](const char*) -> const char* { return nullptr; };
    EXPECT_TRUE(fs::equivalent(findDataDirectory("", noHome, dir / "prefix/bin/zandork", warnings),
                               shipped));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("set HOME"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace zk
