// Games taking turns on a directory's files: a lock held by another game is waited for
// only so long, a signal gives the wait up, and where the directory cannot be locked a
// lock file keeps two games at once from losing each other's records.

#include "files/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/file_commit.h"
#include "test_support.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

int noFlock(int /*fd*/, int /*operation*/) {
    errno = ENOLCK;
    return -1;
}

// A process number nothing has: a child that has already been reaped.
pid_t goneProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

LockWait quickWait(std::vector<std::string>* told = nullptr) {
    LockWait wait;
    wait.quiet = milliseconds(50);
    wait.limit = milliseconds(300);
    if (told) wait.tell = [told](const std::string& what) { told->push_back(what); };
    return wait;
}

TEST(DirectoryLocks, AHeldLockIsWaitedForBoundedAndTheWaitIsSaidOnce) {
    const fs::path dir = test::freshDirectory();
    const int other = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    std::vector<std::string> told;
    const auto start = std::chrono::steady_clock::now();
    const DirectoryLock busy = lockDirectory(dir, quickWait(&told));
    EXPECT_EQ(busy.status(), DirectoryLock::Status::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("another game"), std::string::npos) << told[0];

    // A signal that ends the game gives the wait up at once.
    LockWait stop = quickWait();
    stop.limit = std::chrono::hours(1);
    stop.stopWaiting = [] { return true; };
    EXPECT_EQ(lockDirectory(dir, stop).status(), DirectoryLock::Status::GivenUp);

    ::close(other);  // the other game is done
    DirectoryLock mine = lockDirectory(dir, quickWait());
    EXPECT_TRUE(mine.held());
    mine.release();
    EXPECT_TRUE(lockDirectory(dir, quickWait()).held());
}

// Where flock cannot serve, a lock file of ours stands in: a fresh one of a live game
// is waited for, one whose game is gone or that is a minute old is taken over, and
// what holds the name that is not a regular file is never removed.
TEST(DirectoryLocks, TheLockFileIsTakenOverOnlyWhenLeftBehind) {
    const fs::path dir = test::freshDirectory();
    const fs::path lockFile = dir / kLockFileName;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const auto holder = [&](pid_t pid) {
        std::ofstream(lockFile, std::ios::trunc) << pid << " " << host << "\n";
    };
    const auto lockWithoutFlock = [&] {
        return PosixDisk(noFlock).lockDirectory(dir, quickWait());
    };

    holder(::getpid());  // a live game's, just made
    EXPECT_EQ(lockWithoutFlock().status(), DirectoryLock::Status::Busy);
    EXPECT_TRUE(fs::exists(lockFile));

    holder(goneProcess());
    {
        const DirectoryLock taken = lockWithoutFlock();
        EXPECT_TRUE(taken.held());
        std::ifstream in(lockFile);
        pid_t named = 0;
        in >> named;
        EXPECT_EQ(named, ::getpid());  // now ours
    }
    EXPECT_FALSE(fs::exists(lockFile));  // let go with the lock

    holder(::getpid());
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(lockFile, old);
    EXPECT_TRUE(lockWithoutFlock().held());

    fs::create_directory(lockFile);  // not ours to remove
    const DirectoryLock none = lockWithoutFlock();
    EXPECT_EQ(none.status(), DirectoryLock::Status::Busy);
    EXPECT_TRUE(fs::is_directory(lockFile));
}

// Two games at once on a directory that cannot be flocked, each adding records to one
// file over and over: with the lock file, none is lost.
TEST(DirectoryLocks, TwoGamesWithoutFlockKeepEveryRecord) {
    const fs::path dir = test::freshDirectory();
    const fs::path target = dir / "records";
    constexpr int kRounds = 40;
    const auto game = [&](char who) {
        PosixDisk disk(noFlock);
        LockWait wait;
        for (int i = 0; i < kRounds; ++i) {
            const std::string record = std::string(1, who) + std::to_string(i) + "\n";
            const FileUpdate done = updateFile(
                disk, target,
                [&](const std::optional<std::vector<uint8_t>>& present) {
                    std::vector<uint8_t> next = present.value_or(std::vector<uint8_t>{});
                    // Slow enough to be overtaken by the other game were it not waiting.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    next.insert(next.end(), record.begin(), record.end());
                    return std::optional<std::vector<uint8_t>>(next);
                },
                {}, wait);
            ASSERT_TRUE(done.ok) << done.fault;
            EXPECT_EQ(done.warning, "");
        }
    };
    std::thread a(game, 'a');
    std::thread b(game, 'b');
    a.join();
    b.join();
    std::ifstream in(target);
    std::set<std::string> kept;
    for (std::string line; std::getline(in, line);) kept.insert(line);
    EXPECT_EQ(kept.size(), 2u * kRounds);
    EXPECT_FALSE(fs::exists(dir / kLockFileName));
}

}  // namespace
}  // namespace zk
