#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "files/file_commit.h"
#include "files/file_write.h"

namespace zk {

namespace {

// Taken together, a flush to the system every so often is cheap, and a watcher of a
// trace written at every flip still sees each line as the game shows it.
constexpr size_t kBufferBytes = 1 << 16;

int createAfresh(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

OutputFile::~OutputFile() {
    giveUp();
}

bool OutputFile::open(const std::filesystem::path& target, std::string* fault) {
    giveUp();
    target_ = target;
    error_ = 0;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
        // Nothing to keep: written in place, seen as it grows.
        written_ = target;
        fd_ = createAfresh(target);
    } else if (std::string refused = outputFault(target); !refused.empty()) {
        if (fault) *fault = refused;
        return false;
    } else {
        // A file (or a link, which is replaced, never written through) holds the name:
        // the new output waits beside it until it is whole.
        for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
            written_ = target;
            written_ += ".tmp." + std::to_string(::getpid()) + "." +
                        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() +
                                       attempt);
            fd_ = createAfresh(written_);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ >= 0) PosixDisk().keepMode(fd_, target);
    }
    if (fd_ < 0) {
        if (fault) *fault = std::string("cannot be created: ") + std::strerror(errno);
        written_.clear();
        return false;
    }
    return true;
}

void OutputFile::fail(int error) {
    if (error_ == 0) error_ = error ? error : EIO;
}

void OutputFile::write(std::string_view text) {
    if (fd_ < 0 || error_ != 0) return;
    buffer_.append(text);
    if (buffer_.size() >= kBufferBytes) flush();
}

void OutputFile::flush() {
    size_t done = 0;
    while (fd_ >= 0 && error_ == 0 && done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n == 0 ? ENOSPC : errno);
            break;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
}

bool OutputFile::finish(std::string* fault) {
    if (fd_ < 0) return true;
    flush();
    if (error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd_) != 0 && error_ == 0) fail(errno);
    fd_ = -1;
    if (error_ == 0 && written_ != target_ && ::rename(written_.c_str(), target_.c_str()) != 0)
        fail(errno);
    if (error_ == 0) {
        written_.clear();
        return true;
    }
    const bool hadOld = written_ != target_;
    ::unlink(written_.c_str());
    written_.clear();
    if (fault)
        *fault = std::string("cannot be written: ") + std::strerror(error_) +
                 (hadOld ? "; the old file is kept" : "; nothing was kept");
    return false;
}

void OutputFile::giveUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Only the temporary name goes: a new file written in place keeps what it holds, as
    // a run that is killed leaves it.
    if (!written_.empty() && written_ != target_) ::unlink(written_.c_str());
    written_.clear();
    buffer_.clear();
}

}  // namespace zk
