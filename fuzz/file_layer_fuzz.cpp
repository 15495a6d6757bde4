// The file layer: any name, kind and size of file where the game, the runner or a tool
// reads or writes one. Reading never hangs or throws, never gives more than the limit,
// and says what is wrong in words; writing never replaces or writes through what is not
// a regular file, and a regular file afterwards holds exactly what was written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_read.h"
#include "files/file_write.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A directory of this process's own, emptied for every input.
const fs::path& place() {
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("zandork-file-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    if (size < 4) return 0;
    const fs::path& dir = place();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);

    // The first bytes choose what holds the name, how big it is, and the limit; the
    // rest are its contents.
    const int kind = data[0] % 6;
    const size_t limit = (static_cast<size_t>(data[1]) << 4) | (data[2] & 15);
    const bool pipesTaken = data[3] & 1;
    const std::vector<uint8_t> contents(data + 4, data + size);
    const fs::path name = dir / "file";
    switch (kind) {
        case 0:  // nothing
            break;
        case 1:  // a regular file
        case 2: {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return 0;
            if (!contents.empty() && ::write(fd, contents.data(), contents.size()) < 0) {
            }
            ::close(fd);
            break;
        }
        case 3:
            fs::create_directory(name, ec);
            break;
        case 4:  // a FIFO nobody writes: taken only where pipes are not, so it cannot block
            if (::mkfifo(name.c_str(), 0644) != 0) return 0;
            break;
        case 5:  // a link, to the directory or to nowhere
            fs::create_symlink(contents.empty() ? dir : dir / "nowhere", name, ec);
            break;
    }

    const FileKinds kinds =
        pipesTaken && kind != 4 ? FileKinds::RegularOrPipe : FileKinds::RegularOnly;
    const FileRead r = readFile(name, limit, kinds);
    fuzz::require(r.ok() == r.fault.empty());
    if (r.ok()) {
        fuzz::require(kind == 1 || kind == 2);
        fuzz::require(r.bytes == contents);
        fuzz::require(r.bytes.size() <= limit);
    } else if (kind == 1 || kind == 2) {
        fuzz::require(r.status == FileRead::Status::TooLarge && contents.size() > limit);
    }

    // An output over whatever is there.
    std::string fault;
    const bool written = writeOutputFile(name, contents, &fault);
    fuzz::require(written == fault.empty());
    struct stat st {};
    if (written) {
        fuzz::require(::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode));
        fuzz::require(readFile(name, contents.size()).bytes == contents);
    } else {
        // Refused: what held the name is still there, as it was.
        fuzz::require(kind == 3 || kind == 4 || kind == 5);
        fuzz::require(::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode));
    }
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fuzz::require(entry.path().filename().string().rfind("file.tmp", 0) != 0);
    return 0;
}
