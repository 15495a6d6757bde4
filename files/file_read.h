#pragma once
// Reading a file the player or the build gave us, the one way every file is read: what
// is not a regular file is refused (a directory, a device, a FIFO that would hang the
// game) unless the caller takes pipes too, the size is checked against the format's
// limit before anything is read, the file is read once, and every failure comes back
// as words for a message. Nothing throws.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zk {

struct FileRead {
    enum class Status : uint8_t {
        Ok,
        Missing,      // no such file
        NotAFile,     // a directory, a device, a socket, or a FIFO where none is taken
        TooLarge,     // more than the limit
        NotReadable,  // permissions
        ReadError,    // the disk or the system failed while reading
    };
    Status status = Status::Missing;
    std::vector<uint8_t> bytes;
    // What went wrong, to follow the file's name in a message ("is a directory, not a
    // file", "cannot be read: Permission denied"); empty when all is well.
    std::string fault;

    bool ok() const { return status == Status::Ok; }
};

enum class FileKinds : uint8_t {
    RegularOnly,
    RegularOrPipe,  // key scripts and recordings may come through a pipe
};

// The call that reads; a test puts one that fails in its place.
using ReadCall = ssize_t (*)(int fd, void* buffer, size_t count);

// Reads the whole file at path, at most limit bytes.
FileRead readFile(const std::filesystem::path& path, size_t limit,
                  FileKinds kinds = FileKinds::RegularOnly, ReadCall readCall = nullptr);

}  // namespace zk
