// The real game killed while it writes "best": a whole game that sets a new best time,
// with other records in its directory, killed again and again at random moments around
// its write. Whatever the moment, "best" holds the old records or the new ones, whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support.h"
#include "whole_game_support.h"

extern char** environ;

namespace zk {
namespace {

using Clock = std::chrono::steady_clock;

// 300 kills keep the suite quick; the sanitizers make every run several times slower,
// so that build kills fewer. ZANDORK_GAME_KILLS=2000 for the long run.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 100;
#else
constexpr int kDefaultKills = 300;
#endif

using test::GameDirectory;

// Wins mission 1, which sets its best time; Esc in mission 2 ends the game, and only
// then is "best" written.
constexpr const char* kWinThenQuit =
    "0+1500 fire\n3 none\n50 fire\n55 none\n120 pause\n120+100 none\n300 quit\n";

// Watches a directory for the game's temporary file, the first sign of its write.
class WriteWatch {
  public:
    explicit WriteWatch(const std::filesystem::path& directory)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~WriteWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Forgets what happened so far.
    void drain() { (void)seen(); }
    // Waits until a file of this name is created (IN_CREATE) or renamed into place
    // (IN_MOVED_TO), at most until the deadline; the moment it was noticed.
    std::optional<Clock::time_point> waitFor(const std::string& name, uint32_t mask,
                                             Clock::time_point deadline) {
        for (;;) {
            for (const auto& [event, file] : seen())
                if ((event & mask) && file.rfind(name, 0) == 0) return Clock::now();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        }
    }

  private:
    std::vector<std::pair<uint32_t, std::string>> seen() {
        std::vector<std::pair<uint32_t, std::string>> events;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return events;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                events.emplace_back(e->mask, e->len ? std::string(e->name) : std::string());
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
    int fd_;
};

// The game on the directory with the key script, its output thrown away.
pid_t startGame(const GameDirectory& game) {
    const std::string data = game.path().string();
    const std::string keys = (game.path() / "keys.txt").string();
    const char* argv[] = {ZANDORK_HEADLESS, "--data",     data.c_str(),
                          "--input",        keys.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, ZANDORK_HEADLESS, &actions, nullptr, const_cast<char**>(argv), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

TEST(BestTimes, TheRealGameKilledAroundItsWriteLeavesTheOldOrTheNewFile) {
    int kills = kDefaultKills;
    if (const char* n = std::getenv("ZANDORK_GAME_KILLS")) kills = std::atoi(n);
    GameDirectory game({1, 2, 0}, {{1, "win"}, {2, "lose"}});
    std::ofstream(game.path() / "keys.txt", std::ios::trunc) << kWinThenQuit;
    const std::vector<uint16_t> oldRecords = {65535, 1001, 1002, 1003, 1004,
                                              1005,  1006, 1007, 1008, 1009};
    const auto best = game.path() / "best";
    // The game's temporary files are "best.tmp." and a name of their own.
    auto temporaryLeft = [&game] {
        for (const auto& entry : std::filesystem::directory_iterator(game.path()))
            if (entry.path().filename().string().rfind("best.tmp", 0) == 0) return entry.path();
        return std::filesystem::path();
    };
    game.setBestTimes(oldRecords);
    const std::vector<uint8_t> oldFile = test::readFile(best);
    WriteWatch watch(game.path());
    ASSERT_TRUE(watch.ok());
    // Old records in place, nothing left of an earlier write, a game started.
    auto start = [&] {
        game.setBestTimes(oldRecords);
        while (!temporaryLeft().empty()) std::filesystem::remove(temporaryLeft());
        watch.drain();
        return startGame(game);
    };

    // Whole runs first: what the new file holds, and how long after the start the
    // write begins.
    std::vector<uint8_t> newFile;
    Clock::duration before{};
    for (int i = 0; i < 3; ++i) {
        const auto began = Clock::now();
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        const auto created = watch.waitFor("best.tmp", IN_CREATE, began + std::chrono::seconds(20));
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(created) << "the game wrote no \"best\"";
        before = i == 0 ? *created - began : std::min(before, *created - began);
        newFile = test::readFile(best);
    }
    ASSERT_EQ(newFile.size(), 20u);
    ASSERT_NE(newFile, oldFile) << "the run set no new best time";

    // One kill in four at any moment before the write begins; the rest at a moment
    // drawn from a window that opens when the temporary file appears. The window follows
    // the disk: it widens after a kill that found the write under way, and narrows after
    // one that came too late, so that about half of these land inside the write on a
    // quick disk and a slow one alike.
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int64_t> earlyUs(
        0, std::chrono::duration_cast<std::chrono::microseconds>(before).count());
    double windowUs = 2000;
    int oldLeft = 0;
    int newLeft = 0;
    int tmpLeft = 0;
    int endedFirst = 0;
    int killedEarly = 0;
    for (int i = 0; i < kills; ++i) {
        const auto began = Clock::now();
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        const bool early = kind(rng) == 0;
        killedEarly += early ? 1 : 0;
        if (early) {
            std::this_thread::sleep_until(began + std::chrono::microseconds(earlyUs(rng)));
        } else if (watch.waitFor("best.tmp", IN_CREATE, began + std::chrono::seconds(20))) {
            std::uniform_real_distribution<double> lateUs(0, windowUs);
            std::this_thread::sleep_for(std::chrono::microseconds(std::llround(lateUs(rng))));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            ++endedFirst;
            ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << i + 1;
        }
        const auto bytes = test::readFile(best);
        const bool tmpThere = !temporaryLeft().empty();
        ASSERT_TRUE(bytes == oldFile || bytes == newFile)
            << "after kill " << i + 1 << ": \"best\" holds " << bytes.size()
            << " bytes of neither file" << (tmpThere ? ", \"best.tmp\" is there" : "");
        if (bytes == oldFile) ++oldLeft;
        if (bytes == newFile) ++newLeft;
        if (tmpThere) ++tmpLeft;
        if (!early) windowUs = std::clamp(windowUs * (tmpThere ? 1.1 : 0.9), 50.0, 1e6);
    }
    std::cout << kills << " kills (" << killedEarly
              << " before the write began): the old file after " << oldLeft
              << ", the new one after " << newLeft << ", \"best.tmp\" left behind by " << tmpLeft
              << "; " << endedFirst << " runs had ended before their kill\n";
    RecordProperty("kills", kills);
    RecordProperty("killed_before_the_write", killedEarly);
    RecordProperty("old_file", oldLeft);
    RecordProperty("new_file", newLeft);
    RecordProperty("tmp_left", tmpLeft);
    RecordProperty("ended_before_kill", endedFirst);
}

}  // namespace
}  // namespace zk
