#pragma once
// Taking turns with other games over the files of one directory ("best", the settings):
// a game that is about to change one holds the directory's lock from reading it again
// to putting the new file in place. The wait is bounded and can be given up, so a game
// stopped inside its write, or a lock left behind, never holds another game for ever.
//
// The lock is flock on the directory itself. Where that cannot be had (a file system
// without locks, a directory the player may write into but not open), a lock file
// stands in, as version-control tools do: made only where no file holds its name, it
// names the game that holds it, and is taken as left behind once that game is gone or
// after a minute.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace zk {

// The name of the lock file a directory gets where flock cannot serve.
inline constexpr const char* kLockFileName = "zandork.lock";

// How long to wait, and who to tell.
struct LockWait {
    // Waited without a word; past it the player is told once, through tell.
    std::chrono::milliseconds quiet{1000};
    // Given up after this long in all.
    std::chrono::milliseconds limit{10000};
    // True once the wait should end at once (a signal that ends the game came).
    std::function<bool()> stopWaiting;
    std::function<void(const std::string&)> tell;
};

// The call that takes an flock; a test puts one that fails in its place.
using FlockCall = int (*)(int fd, int operation);

class DirectoryLock {
  public:
    enum class Status : uint8_t {
        Held,         // this game holds it
        Busy,         // another game held it past the limit
        GivenUp,      // stopWaiting said so
        Unavailable,  // neither flock nor a lock file can be had here
    };

    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    ~DirectoryLock();

    // Held, with nothing to let go: for a disk no other game shares.
    static DirectoryLock notNeeded() {
        DirectoryLock lock;
        lock.status_ = Status::Held;
        return lock;
    }

    Status status() const { return status_; }
    bool held() const { return status_ == Status::Held; }
    // Why it is not held, to follow the directory's name in a message.
    const std::string& fault() const { return fault_; }
    // Lets go (also done when it goes out of scope).
    void release();

    friend DirectoryLock lockDirectory(const std::filesystem::path& directory, const LockWait& wait,
                                       FlockCall flockCall);

  private:
    Status status_ = Status::Unavailable;
    std::string fault_;
    int fd_ = -1;                     // the directory, held by flock
    std::filesystem::path lockFile_;  // or the lock file made for it
};

// Takes the lock of directory (empty: the current one), waiting as wait says.
DirectoryLock lockDirectory(const std::filesystem::path& directory, const LockWait& wait,
                            FlockCall flockCall = nullptr);

}  // namespace zk
