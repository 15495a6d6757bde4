/*
 * Judges whether a name can take an output and puts bytes under it through commitFile. The check
 * looks through links, but the commit renames over the name itself, so writeOutputFile turns a
 * link into a regular file; passing the path through rewriteTarget first keeps the link. The fault
 * string is set only on refusal and may be null.
 */
#include "files/file_write.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/file_commit.h"
#include "files/printable.h"

namespace zk {

std::string outputFault(const std::filesystem::path& path) {
    struct stat st {};
    // A stat that fails for another reason, such as a forbidden directory, also counts as no fault
    // here.
    if (::stat(path.c_str(), &st) != 0) return {};  // nothing there (or a dangling link)
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
    if (S_ISFIFO(st.st_mode)) return "is a pipe (FIFO), not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
    return "is not a regular file";
}

std::optional<std::filesystem::path> rewriteTarget(const std::filesystem::path& path,
                                                   std::string* fault) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    // Follows a chain to its end (a to b to c gives c) and fails if that end is missing.
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    std::string refused;
    if (ec) {
        refused = "is a link to " +
                  text::printable(std::filesystem::read_symlink(path, ec).string(),
                                  text::kShownNameBytes) +
                  ", which is not there; the link is left as it is";
    } else if (std::string kind = outputFault(resolved); !kind.empty()) {
        refused = "is a link to " + text::printable(resolved.string(), text::kShownNameBytes) +
                  ", which " + kind + "; the link is left as it is";
    } else {
        return resolved;
    }
    if (fault) *fault = refused;
    return std::nullopt;
}

bool writeOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* fault) {
    std::string refused = outputFault(path);
    if (refused.empty()) {
        PosixDisk disk;
        // Cleared so that a commit failing without setting errno is not blamed on an older error.
        errno = 0;
        if (commitFile(disk, path, bytes)) return true;
        refused = std::string("cannot be written: ") +
                  (errno ? std::strerror(errno) : "the disk refused it");
    }
    if (fault) *fault = refused;
    return false;
}

}  // namespace zk
