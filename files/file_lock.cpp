#include "files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace zk {

namespace {

using Clock = std::chrono::steady_clock;

// A game holds the lock for the few milliseconds of one write. One that holds it for a
// minute was stopped or killed inside its write, or its number went to another process.
constexpr int kLeftBehindSeconds = 60;

enum class Attempt : uint8_t { Taken, Busy, Failed };

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    return name;
}

// The lock file names its holder: "PID HOST".
std::string holderText() {
    return std::to_string(::getpid()) + " " + hostName() + "\n";
}

// True when the lock file open at fd was left behind: its game is gone from this
// machine, or it is older than any write takes.
bool leftBehind(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (std::time(nullptr) - st.st_mtime > kLeftBehindSeconds) return true;
    char text[300] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return false;  // being written just now
    long pid = 0;
    char host[257] = {};
    if (std::sscanf(text, "%ld %256s", &pid, host) != 2 || pid <= 0) return false;
    if (hostName() != host) return false;  // another machine's game: wait for the minute
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

Attempt tryLockFile(const std::filesystem::path& path, std::string& fault) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string text = holderText();
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (written) return Attempt::Taken;
        ::unlink(path.c_str());
        fault = "cannot write its lock file";
        return Attempt::Failed;
    }
    if (errno != EEXIST) {
        fault = std::string("cannot make its lock file: ") + std::strerror(errno);
        return Attempt::Failed;
    }
    // Something holds the name. Only a regular file of ours is ever removed, and only
    // the very file that was judged left behind, not one another game made meanwhile.
    const int held = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) return Attempt::Busy;
    struct stat judged {};
    struct stat now {};
    if (::fstat(held, &judged) == 0 && S_ISREG(judged.st_mode) && leftBehind(held) &&
        ::lstat(path.c_str(), &now) == 0 && now.st_ino == judged.st_ino &&
        now.st_dev == judged.st_dev) {
        ::unlink(path.c_str());
    }
    ::close(held);
    return Attempt::Busy;
}

}  // namespace

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept {
    *this = std::move(other);
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        release();
        status_ = other.status_;
        fault_ = std::move(other.fault_);
        fd_ = other.fd_;
        lockFile_ = std::move(other.lockFile_);
        other.status_ = Status::Unavailable;
        other.fd_ = -1;
        other.lockFile_.clear();
    }
    return *this;
}

DirectoryLock::~DirectoryLock() {
    release();
}

void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the flock
    if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
    fd_ = -1;
    lockFile_.clear();
    if (status_ == Status::Held) status_ = Status::Unavailable;
}

DirectoryLock lockDirectory(const std::filesystem::path& directory, const LockWait& wait,
                            FlockCall flockCall) {
    if (!flockCall) flockCall = ::flock;
    const std::filesystem::path where = directory.empty() ? "." : directory;
    DirectoryLock lock;

    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool useFlock = fd >= 0;
    const std::filesystem::path lockFile = where / kLockFileName;

    const auto start = Clock::now();
    bool told = false;
    for (;;) {
        Attempt attempt = Attempt::Failed;
        std::string fault;
        if (useFlock) {
            if (flockCall(fd, LOCK_EX | LOCK_NB) == 0) {
                attempt = Attempt::Taken;
            } else if (errno == EWOULDBLOCK || errno == EINTR) {
                attempt = Attempt::Busy;
            } else {
                fault = std::string("cannot be locked: ") + std::strerror(errno);
            }
        }
        // No flock here: the lock file stands in.
        if (attempt == Attempt::Failed) attempt = tryLockFile(lockFile, fault);

        if (attempt == Attempt::Taken) {
            lock.status_ = DirectoryLock::Status::Held;
            if (useFlock && fault.empty()) {
                lock.fd_ = fd;
            } else {
                if (fd >= 0) ::close(fd);
                lock.lockFile_ = lockFile;
            }
            return lock;
        }
        if (attempt == Attempt::Failed) {
            if (fd >= 0) ::close(fd);
            lock.status_ = DirectoryLock::Status::Unavailable;
            lock.fault_ = fault;
            return lock;
        }
        const auto waited = Clock::now() - start;
        if (wait.stopWaiting && wait.stopWaiting()) {
            if (fd >= 0) ::close(fd);
            lock.status_ = DirectoryLock::Status::GivenUp;
            lock.fault_ = "the wait for another game was cut short";
            return lock;
        }
        if (waited >= wait.limit) {
            if (fd >= 0) ::close(fd);
            lock.status_ = DirectoryLock::Status::Busy;
            lock.fault_ =
                "another game held it for " + std::to_string(wait.limit.count() / 1000) + " s";
            return lock;
        }
        if (!told && waited >= wait.quiet) {
            told = true;
            if (wait.tell)
                wait.tell("another game is writing it; waiting up to " +
                          std::to_string(wait.limit.count() / 1000) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace zk
