#include "platform/file_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zk {

int PosixDisk::create(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

namespace {

// The whole of data in a new file at path, on the disk before the file is closed.
bool writeDurably(Disk& disk, const std::filesystem::path& path, std::span<const uint8_t> data) {
    const int file = disk.create(path);
    if (file < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = disk.write(file, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            disk.close(file);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool ok = disk.sync(file);
    ok = disk.close(file) && ok;
    return ok;
}

}  // namespace

bool commitFile(Disk& disk, const std::filesystem::path& target, std::span<const uint8_t> data) {
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    // The old file stays whole until the new one is complete on the disk: the rename is
    // the one moment it changes, whenever the program is killed and even when the power
    // goes.
    if (!writeDurably(disk, tmp, data)) {
        disk.remove(tmp);
        return false;
    }
    if (!disk.rename(tmp, target)) {
        disk.remove(tmp);
        return false;
    }
    // Until the directory is on the disk, a power cut may still bring back the old name.
    // The file is in place for the program either way, so a failure here is no failure
    // of the commit.
    disk.syncDirectory(target.parent_path());
    return true;
}

}  // namespace zk
