#pragma once
// An output written as a run goes on (a trace, a window's recording of its keys), kept
// by the same rules as every file we write: never written through a link or over what
// is not a regular file, and a file already under the name is kept whole until the new
// one is complete. A new name is written in place as the run goes, so whoever watches
// it (a test following the game's screens) sees every line at once; an old file is
// replaced at the end through a temporary name beside it, the way "best" is. When a
// write fails, the partial output is removed, the old file stays, and the reason is
// kept for the message.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zk {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file never finished is given up: an old file keeps its name.
    ~OutputFile();

    // Makes the output for target; false with fault set ("is a device, not a file",
    // "cannot be created: Permission denied") when it cannot be had.
    bool open(const std::filesystem::path& target, std::string* fault);
    bool isOpen() const { return fd_ >= 0; }
    // Adds text; a failure is remembered and told by finish.
    void write(std::string_view text);
    // Hands what was written to the system, for whoever reads the file meanwhile.
    void flush();
    // Puts the output in place whole; false with fault set ("cannot be written: No
    // space left on device; the old file is kept") when it could not be.
    bool finish(std::string* fault);

  private:
    void fail(int error);
    void giveUp();

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path written_;  // target itself, or the temporary name beside it
    std::string buffer_;
    int error_ = 0;  // the first failure, as errno
};

}  // namespace zk
