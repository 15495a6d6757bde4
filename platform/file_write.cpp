/*
 * Writes a whole output file through commitFile, first turning away a path that stat finds to be
 * anything but a regular file, and words either failure as text for the caller.
 */
#include "platform/file_write.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/file_commit.h"

namespace zk {

std::string outputFault(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // nothing there (or a dangling link)
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
    if (S_ISFIFO(st.st_mode)) return "is a pipe (FIFO), not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
    return "is not a regular file";
}

bool writeOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* fault) {
    std::string refused = outputFault(path);
    if (refused.empty()) {
        PosixDisk disk;
        // For a new file, stat has just left ENOENT here; cleared, it cannot be blamed for a write
        // that returns 0.
        errno = 0;
        if (commitFile(disk, path, bytes)) return true;
        refused = std::string("cannot be written: ") +
                  (errno ? std::strerror(errno) : "the disk refused it");
    }
    // A null fault is allowed; on success the string stays untouched.
    if (fault) *fault = refused;
    return false;
}

}  // namespace zk
