#include "files/file_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <system_error>

#include "files/file_read.h"

namespace zk {

int PosixDisk::create(const std::filesystem::path& path) {
    // Only a name nothing holds yet: a link planted there is never written through.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

ssize_t PosixDisk::write(int file, const uint8_t* bytes, size_t count) {
    return ::write(file, bytes, count);
}

bool PosixDisk::sync(int file) {
    return ::fsync(file) == 0;
}

bool PosixDisk::close(int file) {
    return ::close(file) == 0;
}

bool PosixDisk::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

bool PosixDisk::syncDirectory(const std::filesystem::path& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void PosixDisk::remove(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

Disk::Contents PosixDisk::read(const std::filesystem::path& path) {
    // The files kept this way are small; anything near this is not one of ours.
    constexpr size_t kLargest = 1 << 20;
    FileRead r = readFile(path, kLargest);
    Contents c;
    if (r.ok()) c.bytes = std::move(r.bytes);
    c.readable = r.ok() || r.status == FileRead::Status::Missing;
    // Asked by the file's mode, not by access(): root may write anything, but a player
    // who made "best" read-only meant it to stay as it is.
    struct stat st {};
    c.writeProtected = r.ok() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
    return c;
}

void PosixDisk::keepMode(int file, const std::filesystem::path& like) {
    struct stat st {};
    if (::stat(like.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // The owner first: a change of owner may clear the set-id bits the mode then puts back.
    // Only root may give a file away; anyone else keeps their own, which is no loss.
    if (::fchown(file, st.st_uid, st.st_gid) != 0) {
    }
    ::fchmod(file, st.st_mode & 07777);
}

DirectoryLock PosixDisk::lockDirectory(const std::filesystem::path& directory,
                                       const LockWait& wait) {
    return zk::lockDirectory(directory, wait, flockCall_);
}

namespace {

// The whole of data in the new file, on the disk before the file is closed.
bool writeDurably(Disk& disk, int file, std::span<const uint8_t> data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = disk.write(file, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n == 0 ? ENOSPC : errno;
            disk.close(file);
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = disk.sync(file);
    ok = disk.close(file) && ok;
    return ok;
}

// A temporary name beside target that no other writer picks: this process's number
// and a moment, tried afresh when the name is taken after all.
std::filesystem::path temporaryName(const std::filesystem::path& target, int attempt) {
    std::filesystem::path tmp = target;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(now + attempt);
    return tmp;
}

}  // namespace

pid_t temporaryNameOwner(const std::string& filename) {
    // NAME.tmp.PID.NUMBER, as temporaryName makes them.
    const size_t mark = filename.rfind(".tmp.");
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string rest = filename.substr(mark + 5);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return 0;
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view pid = std::string_view(rest).substr(0, dot);
    if (!digits(pid) || !digits(std::string_view(rest).substr(dot + 1)) || pid.size() > 9) return 0;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

void removeLeftoverTemporaries(const std::filesystem::path& directory) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const pid_t owner = temporaryNameOwner(entry.path().filename().string());
        if (owner <= 0 || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        // A live process of that number may be a game about to rename it into place.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

bool commitFile(Disk& disk, const std::filesystem::path& target, std::span<const uint8_t> data) {
    // The old file stays whole until the new one is complete on the disk: the rename is
    // the one moment it changes, whenever the program is killed and even when the power
    // goes.
    std::filesystem::path tmp;
    int file = -1;
    for (int attempt = 0; attempt < 5 && file < 0; ++attempt) {
        tmp = temporaryName(target, attempt);
        file = disk.create(tmp);
        if (file < 0 && errno != EEXIST) break;
    }
    if (file < 0) return false;
    disk.keepMode(file, target);
    // Whatever failed is what the player hears of, not the clean-up after it.
    const auto giveUp = [&] {
        const int e = errno;
        disk.remove(tmp);
        errno = e;
        return false;
    };
    if (!writeDurably(disk, file, data)) return giveUp();
    if (!disk.rename(tmp, target)) return giveUp();
    // Until the directory is on the disk, a power cut may still bring back the old name.
    // The file is in place for the program either way, so a failure here is no failure
    // of the commit.
    disk.syncDirectory(target.parent_path());
    return true;
}

FileUpdate updateFile(Disk& disk, const std::filesystem::path& target, const FileChange& change,
                      const FileCheck& check, const LockWait& wait) {
    FileUpdate result;
    DirectoryLock lock = disk.lockDirectory(target.parent_path(), wait);
    if (lock.status() == DirectoryLock::Status::Busy ||
        lock.status() == DirectoryLock::Status::GivenUp) {
        result.fault = lock.fault();
        return result;
    }
    // Nothing to lock with here: the file is still worth keeping, but the player hears
    // that two games ending at once may lose a record.
    if (!lock.held())
        result.warning = lock.fault() + "; two games ending at once may lose a record";

    const Disk::Contents present = disk.read(target);
    if (!present.readable) {
        result.fault = "cannot be read";
        return result;
    }
    if (present.bytes && check) {
        result.fault = check(*present.bytes);
        if (!result.fault.empty()) return result;
    }
    const std::optional<std::vector<uint8_t>> next = change(present.bytes);
    if (!next) {
        result.ok = true;
        return result;
    }
    if (present.writeProtected) {
        result.fault = "cannot be written: it is read-only, and is left as it is";
        return result;
    }
    errno = 0;
    result.ok = commitFile(disk, target, *next);
    if (!result.ok)
        result.fault = std::string("cannot be written") +
                       (errno ? std::string(": ") + std::strerror(errno) : "");
    return result;
}

}  // namespace zk
