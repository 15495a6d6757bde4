#include "files/file_read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zk {

namespace {

FileRead failure(FileRead::Status status, std::string fault) {
    FileRead r;
    r.status = status;
    r.fault = std::move(fault);
    return r;
}

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

std::string tooLarge(size_t limit) {
    return "is larger than any such file can be (at most " + std::to_string(limit) + " bytes)";
}

}  // namespace

FileRead readFile(const std::filesystem::path& path, size_t limit, FileKinds kinds,
                  ReadCall readCall) {
    if (!readCall) readCall = ::read;
    // Not blocking at the open: a FIFO with no writer would otherwise wait for ever
    // before we could even look at what it is.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR)
            return failure(FileRead::Status::Missing, "file not found");
        if (e == EACCES || e == EPERM)
            return failure(FileRead::Status::NotReadable,
                           std::string("cannot be read: ") + std::strerror(e));
        if (e == ENXIO) return failure(FileRead::Status::NotAFile, "is a socket, not a file");
        return failure(FileRead::Status::ReadError,
                       std::string("cannot be opened: ") + std::strerror(e));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return failure(FileRead::Status::ReadError,
                       std::string("cannot be read: ") + std::strerror(e));
    }
    const bool regular = S_ISREG(st.st_mode);
    const bool pipe = S_ISFIFO(st.st_mode);
    if (!regular && !(pipe && kinds == FileKinds::RegularOrPipe)) {
        ::close(fd);
        return failure(FileRead::Status::NotAFile, kindOf(st.st_mode));
    }
    if (regular && static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return failure(FileRead::Status::TooLarge, tooLarge(limit));
    }
    // A pipe is read on the descriptor we have, now waiting for its writer as a pipe
    // should: read before one came, it would look empty. It is not opened again: a
    // writer that was waiting for a reader may have written and gone since our open, and
    // what it wrote lives only as long as the pipe is held open.
    if (pipe) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
            const int e = errno;
            ::close(fd);
            return failure(FileRead::Status::ReadError,
                           std::string("cannot be read: ") + std::strerror(e));
        }
        // Ready when there is something to read, or when a writer came and went.
        pollfd ready{fd, POLLIN, 0};
        while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
    }

    FileRead r;
    r.status = FileRead::Status::Ok;
    r.bytes.reserve(regular ? static_cast<size_t>(st.st_size) : 4096);
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = readCall(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return failure(FileRead::Status::ReadError,
                           std::string("read error: ") + std::strerror(e));
        }
        if (n == 0) break;
        // A file that grows while it is read, or a pipe, is held to the limit too.
        if (r.bytes.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            return failure(FileRead::Status::TooLarge, tooLarge(limit));
        }
        r.bytes.insert(r.bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return r;
}

}  // namespace zk
