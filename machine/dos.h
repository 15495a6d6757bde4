#pragma once
// The few DOS services the game uses: files opened by bare name in the current
// directory (names matched without regard to case), a line to standard output, and
// the end of the program. A file that is created is written to a temporary file and
// put in place when it is closed, so an interrupted write never leaves it half-written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/file_commit.h"
#include "files/file_read.h"
#include "machine/clock.h"

namespace zk {

// Thrown to end the program; caught in main after the machine has been restored.
struct ProgramExit {
    int code = 0;
};

class Dos {
  public:
    Dos(Clock& time, std::filesystem::path directory);

    // Returns a handle, or -1 when there is no such file (or the name is not a bare
    // name: the game never reaches outside its directory), or it cannot be read.
    int open(const std::string& name);
    // Why the last open failed, for a message after the file's name: `missing` when
    // there was no such file, else what was wrong with it ("is a directory, not a file",
    // "read error: Input/output error").
    std::string openFault(const std::string& missing) const {
        return lastFault_.empty() ? missing : lastFault_;
    }
    // True when the last open failed on a file that is there but cannot be read.
    bool lastOpenUnreadable() const { return !lastFault_.empty(); }
    // No file of the game comes near this; anything larger is refused unread.
    static constexpr size_t kLargestFile = 1 << 20;
    int create(const std::string& name);
    // Bytes read, fewer at the end of the file.
    size_t read(int handle, uint8_t* dest, size_t count);
    size_t write(int handle, const uint8_t* src, size_t count);
    void seek(int handle, uint32_t position);
    uint32_t position(int handle) const;
    uint32_t size(int handle) const;
    bool atEnd(int handle) const { return position(handle) >= size(handle); }
    // Closing a created file puts it in place; false when that failed.
    bool close(int handle);
    // Changes a file while no other game may (see updateFile): check says whether what
    // it holds now may be written over, change what to make of it. A file the player
    // linked elsewhere is changed where it lives; a link that leads nowhere, or to what
    // is not a file, is left alone. When not ok, the file holds what it held.
    FileUpdate update(const std::string& name, const FileChange& change,
                      const FileCheck& check = {});
    // True when the name is held by a link (to a file elsewhere, or leading nowhere).
    bool isLink(const std::string& name) const;
    // Asked while update waits for another game's lock: true gives the wait up (a
    // signal that ends the game came), keeping the old file.
    std::function<bool()> stopWaiting;

    void printLine(const std::string& line);
    [[noreturn]] void exitProgram(int code);

    // Where the lines go (standard output unless a test captures them).
    std::function<void(const std::string&)> output;
    const std::vector<std::string>& printed() const { return printed_; }
    const std::filesystem::path& directory() const { return directory_; }
    // findFile, or else a link of that name that leads nowhere.
    std::optional<std::filesystem::path> findLink(const std::string& name) const;
    std::optional<std::filesystem::path> findFile(const std::string& name) const;
    // Whether open would find the file: one held in memory, or one in the directory.
    // Costs no time, like a look at the directory listing.
    bool exists(const std::string& name) const;
    // A file held in memory, found before the directory is searched (tests, fuzzing,
    // the data tool's renderers). Matched without regard to case like the others.
    void provideFile(const std::string& name, std::vector<uint8_t> bytes);
    // Created files are put in place on this disk from now on instead of the real one
    // (a test's model of a disk); it must stay alive as long as the Dos may use it.
    void useDisk(Disk& disk) { disk_ = &disk; }
    // Files are read through this call from now on (a test's failing disk).
    void useReadCall(ReadCall call) { readCall_ = call; }

  private:
    struct OpenFile {
        std::vector<uint8_t> data;
        uint32_t pos = 0;
        bool writable = false;
        std::filesystem::path target;
    };
    OpenFile* file(int handle);
    const OpenFile* file(int handle) const;
    Disk& disk() { return disk_ ? *disk_ : posixDisk_; }

    Clock& time_;
    std::filesystem::path directory_;
    std::map<int, OpenFile> files_;
    int nextHandle_ = 5;  // 0-4 belong to the standard devices
    std::vector<std::string> printed_;
    std::string lastFault_;
    std::map<std::string, std::vector<uint8_t>> memoryFiles_;  // by lower-case name
    PosixDisk posixDisk_;
    Disk* disk_ = nullptr;         // none: the real disk
    ReadCall readCall_ = nullptr;  // none: the system's read
};

}  // namespace zk
