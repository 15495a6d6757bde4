// The best times on disk: read once at start-up, written whole at every way out, and
// never lost, however the program is ended.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/gameplay/mission_map.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/best_times.h"
#include "game/state/exits.h"
#include "test_support.h"
#include "whole_game_support.h"

extern char** environ;

namespace zk {
namespace {

using test::GameDirectory;
using test::Rig;

TEST(BestTimes, AMissingOrShortFileHoldsNoRecords) {
    for (size_t length : {size_t{0}, size_t{19}}) {
        SCOPED_TRACE(length);
        Rig rig;
        if (length) test::writeFile(rig.directory / "best", std::vector<uint8_t>(length, 1));
        readBestTimes(*rig.game);
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.game->counters.bestTimes[k], 65535);
    }
    Rig rig;
    std::vector<uint8_t> bytes;
    for (int k = 1; k <= 10; ++k) {
        bytes.push_back(static_cast<uint8_t>(k));
        bytes.push_back(0x01);
    }
    bytes.push_back(0xAA);  // a longer file: its first 20 bytes count
    test::writeFile(rig.directory / "best", bytes);
    readBestTimes(*rig.game);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(rig.game->counters.bestTimes[k], 0x100 + k);
}

TEST(BestTimes, WrittenAsTwentyBytesLittleEndianAndNeverBeforeTheyWereRead) {
    Rig rig;
    test::writeFile(rig.directory / "best", {9, 9, 9});
    for (int k = 1; k <= 10; ++k) rig.game->counters.bestTimes[k] = static_cast<uint16_t>(k * 257);
    writeBestTimes(*rig.game);  // not read yet: the file on disk is not ours to replace
    EXPECT_EQ(test::readFile(rig.directory / "best"), (std::vector<uint8_t>{9, 9, 9}));
    rig.game->bestTimesLoaded = true;
    writeBestTimes(*rig.game);
    const auto bytes = test::readFile(rig.directory / "best");
    ASSERT_EQ(bytes.size(), 20u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(bytes[2 * (k - 1)], k);
        EXPECT_EQ(bytes[2 * (k - 1) + 1], k);
    }
    for (const auto& entry : std::filesystem::directory_iterator(rig.directory))
        EXPECT_NE(entry.path().filename().string().rfind("best.tmp", 0), 0u) << entry.path();
}

// The disk fails while "best" is read at start: the player is told, the game plays on,
// and the file is not written over on the way out, whatever this game's times.
TEST(BestTimes, AReadErrorAtStartKeepsTheFileAsItWas) {
    Rig rig;
    const std::vector<uint8_t> theirs(20, 0x40);
    test::writeFile(rig.directory / "best", theirs);
    rig.machine->dos.useReadCall([](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    readBestTimes(*rig.game);
    EXPECT_FALSE(rig.game->bestTimesLoaded);
    ASSERT_FALSE(rig.printed.empty());
    EXPECT_EQ(rig.printed.back(),
              "\"best\": read error: Input/output error; this game's records will not be kept");
    rig.machine->dos.useReadCall(nullptr);
    for (int k = 1; k <= 10; ++k) rig.game->counters.bestTimes[k] = 1;
    writeBestTimes(*rig.game);
    EXPECT_EQ(test::readFile(rig.directory / "best"), theirs);
}

// The disk fails while a mission is read in the middle of a game: the file is named,
// and the records this game set before are written on the way out.
TEST(BestTimes, AReadErrorLaterInTheGameKeepsTheSessionsRecords) {
    Rig rig;
    test::writeFile(rig.directory / "mapl2", std::vector<uint8_t>(64, 0));
    readBestTimes(*rig.game);
    ASSERT_TRUE(rig.game->bestTimesLoaded);
    rig.game->counters.bestTimes[1] = 0x0102;  // set by the mission just won
    rig.machine->dos.useReadCall([](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    });
    try {
        loadMission(*rig.game, 2);
        FAIL() << "the game went on";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_FALSE(rig.printed.empty());
    EXPECT_EQ(rig.printed.back(), "\"mapl2\": read error: Input/output error");
    const auto bytes = test::readFile(rig.directory / "best");
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
}

// A "best" whose ten words all come from one write of the loop below.
bool isWhole(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != 20) return false;
    auto word = [&](int k) { return static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8); };
    for (int k = 1; k < 10; ++k)
        if (word(k) != static_cast<uint16_t>(word(0) + 7 * k)) return false;
    return true;
}

// Writes "best" over and over, each time with lower times (new records, so each write
// changes the file), until it is killed; says on ready when the first write is done.
[[noreturn]] void writeForEver(const std::filesystem::path& directory, uint16_t start, int ready) {
    Machine machine(MachineConfig{false, directory, 0});
    Game game(machine);
    game.bestTimesLoaded = true;
    for (uint16_t v = start;; v = static_cast<uint16_t>(v > 0 ? v - 1 : 0)) {
        for (int k = 1; k <= 10; ++k)
            game.counters.bestTimes[k] = static_cast<uint16_t>(v + 7 * (k - 1));
        writeBestTimes(game);
        if (ready >= 0) {
            const char byte = 1;
            (void)!::write(ready, &byte, 1);
            ::close(ready);
            ready = -1;
        }
    }
}

TEST(BestTimes, SurvivesBeingKilledAtAnyMomentOfAWrite) {
    // 200 kills keep the suite quick; ZANDORK_BEST_KILLS=1000 for the long run.
    int kills = 200;
    if (const char* n = std::getenv("ZANDORK_BEST_KILLS")) kills = std::atoi(n);
    const auto dir = test::freshDirectory();
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 2000);
    // Every child starts below where the last one could have got to.
    const int step = std::max(1, 65000 / std::max(1, kills));
    uint16_t start = 65400;
    int killedWhileWriting = 0;
    for (int i = 0; i < kills; ++i) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            writeForEver(dir, start, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        // Killed once it is writing: some moment of some write, never before the first.
        ASSERT_EQ(::read(pipeEnds[0], &byte, 1), 1);
        ::close(pipeEnds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++killedWhileWriting;
        start = static_cast<uint16_t>(std::max(0, start - step));
        const auto bytes = test::readFile(dir / "best");
        ASSERT_TRUE(isWhole(bytes)) << "after kill " << i + 1 << ": " << bytes.size() << " bytes";
    }
    EXPECT_EQ(killedWhileWriting, kills);
}

// Starts the runner in the background; its output goes to a file. It stands still once
// it shows the screen (it keeps no real time, and would be long past it when the
// signal came); should it never get there, it stops on its own after many more flips
// than any case needs, its trace short.
pid_t startRunner(const GameDirectory& game, const std::string& keys, const std::string& screen) {
    std::ofstream(game.path() / "keys.txt", std::ios::trunc) << keys;
    const std::string command = "exec " + std::string(ZANDORK_HEADLESS) + " --data " +
                                test::shellQuote(game.path().string()) + " --input " +
                                test::shellQuote((game.path() / "keys.txt").string()) +
                                " --trace " +
                                test::shellQuote((game.path() / "trace.jsonl").string()) +
                                " --hold " + test::shellQuote(screen) + " --flips 3000 > " +
                                test::shellQuote((game.path() / "out.txt").string()) + " 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

// Waits until the trace has reached a screen; false after a minute (or when the run has
// ended without it). Only what is new is read each time (with the end of the last
// piece, for a line cut in two).
bool waitForScreen(const GameDirectory& game, pid_t runner, const std::string& screen) {
    const std::string want = "\"screen\":\"" + screen + "\"";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string carried;
    std::streamoff read = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Looked at before the trace, so that a run that ended is read to its last line.
        siginfo_t info{};
        const bool ended =
            ::waitid(P_PID, static_cast<id_t>(runner), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == runner;
        std::ifstream in(game.path() / "trace.jsonl", std::ios::binary);
        if (in) {
            in.seekg(read);
            std::string text = carried;
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (text.find(want) != std::string::npos) return true;
            read += static_cast<std::streamoff>(text.size() - carried.size());
            carried = text.substr(text.size() > want.size() ? text.size() - want.size() : 0);
        }
        if (ended) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct SignalCase {
    const char* name;
    int signal;
    const char* screen;
    std::vector<uint8_t> cfg;
    const char* mission;
    const char* keys;
    bool demo;
};

// Failure output names the case, not its bytes.
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class EndSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndSignal, EndsTheGameTheRegularWay) {
    const SignalCase& c = GetParam();
    GameDirectory game(c.cfg, {{static_cast<int>(c.cfg[0]), c.mission}});
    if (c.demo) test::writeFile(game.path() / "demo", std::vector<uint8_t>(100, 0x01));
    // Mission 1's record is one that no win can beat.
    const std::vector<uint16_t> records = {0, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    game.setBestTimes(records);
    const pid_t pid = startRunner(game, c.keys, c.screen);
    ASSERT_GT(pid, 0);
    const bool reached = waitForScreen(game, pid, c.screen);
    ::kill(pid, c.signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(reached) << "the run never reached " << c.screen;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto out = test::readFile(game.path() / "out.txt");
    EXPECT_NE(std::string(out.begin(), out.end()).find(test::kFarewell), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(game.path() / "best"), 20u);
    EXPECT_EQ(game.bestTimes(), records);
    // The signal fell on that screen: the game showed nothing after it.
    std::ifstream trace(game.path() / "trace.jsonl");
    std::string line, last;
    while (std::getline(trace, line)) last = line;
    EXPECT_EQ(test::TraceLine{last}.screen(), c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, EndSignal,
    ::testing::Values(
        SignalCase{"TermInPlay", SIGTERM, "play", {1, 1, 0}, "win", "0+1500 fire\n3 none\n", false},
        SignalCase{"IntInPlay", SIGINT, "play", {1, 1, 0}, "win", "0+1500 fire\n3 none\n", false},
        SignalCase{"TermInThePausePanel",
                   SIGTERM,
                   "pause",
                   {1, 1, 0},
                   "win",
                   "0+1500 fire\n3 none\n60 pause\n60+100 none\n",
                   false},
        SignalCase{"TermInTheDemo", SIGTERM, "demo", {1, 1, 0}, "win", "", true},
        SignalCase{"TermAtGameOver",
                   SIGTERM,
                   "game over",
                   {2, 2, 0},
                   "lose",
                   "0+1500 fire\n3 none\n",
                   false},
        SignalCase{"TermAtMissionComplete",
                   SIGTERM,
                   "mission complete",
                   {1, 1, 0},
                   "win",
                   "0+1500 fire\n3 none\n50 fire\n55 none\n",
                   false}),
    [](const ::testing::TestParamInfo<SignalCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// A game as start-up leaves it, without the files: both handlers in, the fast timer.
struct RunningRig : test::Rig {
    RunningRig() {
        Game& g = *game;
        installKeyboard(g);
        installTimer(g);
        setTimerDivisor(g, 38400);
        g.bestTimesLoaded = true;
        for (int k = 1; k <= 10; ++k) g.counters.bestTimes[k] = static_cast<uint16_t>(100 + k);
    }
};

TEST(Exits, QuitProgramRestoresWritesSaysFarewellAndWaitsASecond) {
    RunningRig rig;
    Game& g = *rig.game;
    const int64_t before = rig.machine->now();
    EXPECT_EQ(test::exitCodeOf([&] { quitProgram(g); }), 0);
    EXPECT_FALSE(g.keyboard.installed);
    EXPECT_FALSE(g.sound.installed);
    EXPECT_EQ(rig.machine->pit.channel0Divisor(), 65536u);
    EXPECT_EQ(rig.printed, (std::vector<std::string>{test::kFarewell}));
    EXPECT_GE(rig.machine->now() - before, 1'000'000'000);
    const auto bytes = test::readFile(rig.directory / "best");
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 101);
    EXPECT_EQ(bytes[18], 110);
}

TEST(Exits, WaitKeyOrQuitReturnsOnAKeyAndEndsSilentlyOnEsc) {
    {
        RunningRig rig;
        rig.game->keyboard.controlByte = kControlFire;
        waitKeyOrQuit(*rig.game);  // returns
        EXPECT_TRUE(rig.game->keyboard.installed);
        EXPECT_FALSE(std::filesystem::exists(rig.directory / "best"));
    }
    RunningRig rig;
    rig.game->keyboard.controlByte = kControlQuit;
    const int64_t before = rig.machine->now();
    EXPECT_EQ(test::exitCodeOf([&] { waitKeyOrQuit(*rig.game); }), 0);
    EXPECT_TRUE(rig.printed.empty());
    EXPECT_LT(rig.machine->now() - before, 100'000'000);  // no second's wait
    EXPECT_EQ(test::readFile(rig.directory / "best").size(), 20u);
    EXPECT_FALSE(rig.game->keyboard.installed);
}

}  // namespace
}  // namespace zk
