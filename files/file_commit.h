#pragma once
// Putting a written file in place so that neither a killed program nor a power cut can
// leave it half-written: the new bytes go to a file beside it, reach the disk, and only
// then take its name. The commit is written once, against the few file-system calls it
// makes; the game makes them on the real disk, a test on a model of one.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_lock.h"

namespace zk {

// The file-system calls of a commit, each failing the way its POSIX call does.
class Disk {
  public:
    virtual ~Disk() = default;

    // A new, empty file at path, open for writing: its descriptor, or -1.
    virtual int create(const std::filesystem::path& path) = 0;
    // Takes up to count bytes: how many it took (it may take fewer), or -1 with errno set
    // (EINTR: a signal came before anything was taken, try again).
    virtual ssize_t write(int file, const uint8_t* bytes, size_t count) = 0;
    // Pushes the file's bytes to the disk; false when that failed.
    virtual bool sync(int file) = 0;
    virtual bool close(int file) = 0;
    // Gives from's file the name to in one step, replacing what was there; false when
    // that failed.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Pushes the directory's own changes (new names, renames, removals) to the disk.
    virtual bool syncDirectory(const std::filesystem::path& directory) = 0;
    // Removes the name if it is there; a missing name is no fault.
    virtual void remove(const std::filesystem::path& path) = 0;

    // What a file holds now, for an update.
    struct Contents {
        bool readable = true;                       // false: it is there but cannot be read
        bool writeProtected = false;                // its owner took away its write permission
        std::optional<std::vector<uint8_t>> bytes;  // nothing: there is no such file
    };
    virtual Contents read(const std::filesystem::path& path) = 0;
    // Gives the new file at file the mode (and, where it may, the owner) of the file at
    // like, when there is one: a rewrite keeps what the player set.
    virtual void keepMode(int /*file*/, const std::filesystem::path& /*like*/) {}
    // Waits for the directory's lock, which every game updating a file in it takes.
    // A model disk has no other game to wait for.
    virtual DirectoryLock lockDirectory(const std::filesystem::path& /*directory*/,
                                        const LockWait& /*wait*/) {
        return DirectoryLock::notNeeded();
    }
};

// The real disk, through POSIX.
class PosixDisk final : public Disk {
  public:
    // flockCall: how locks are taken (a test's that fails, to try the lock file).
    explicit PosixDisk(FlockCall flockCall = nullptr) : flockCall_(flockCall) {}
    int create(const std::filesystem::path& path) override;
    ssize_t write(int file, const uint8_t* bytes, size_t count) override;
    bool sync(int file) override;
    bool close(int file) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool syncDirectory(const std::filesystem::path& directory) override;
    void remove(const std::filesystem::path& path) override;
    Contents read(const std::filesystem::path& path) override;
    void keepMode(int file, const std::filesystem::path& like) override;
    DirectoryLock lockDirectory(const std::filesystem::path& directory,
                                const LockWait& wait) override;

  private:
    FlockCall flockCall_;
};

// Puts data in place under target: written whole to a new temporary file beside it
// (target + ".tmp." and a name no other file has, created afresh, never through a
// link), synced, renamed over target, and the directory synced. True once target holds
// data; false when it still holds what it held before (the temporary file is then gone).
bool commitFile(Disk& disk, const std::filesystem::path& target, std::span<const uint8_t> data);

// The process that made a temporary name of a commit ("best.tmp.4242.123456" was made
// by 4242), or 0 when the name is none of ours.
pid_t temporaryNameOwner(const std::string& filename);

// Removes what commits killed part-way left in directory: regular files with our
// temporary names whose process is gone. Nothing else is touched: not another
// program's files, not a name a live game may still rename into place.
void removeLeftoverTemporaries(const std::filesystem::path& directory);

// What an update makes of a file's present bytes (nothing: no such file): the bytes to
// put in place, or nothing to leave it as it is.
using FileChange = std::function<std::optional<std::vector<uint8_t>>(
    const std::optional<std::vector<uint8_t>>& present)>;

// Why the present bytes of a file are not ours to write over ("holds 35 bytes, not the
// 20 of a best file"); empty when they are.
using FileCheck = std::function<std::string(const std::vector<uint8_t>& present)>;

struct FileUpdate {
    bool ok = false;      // target holds what change wanted
    std::string fault;    // why not, to follow the file's name in a message
    std::string warning;  // done, but the player should hear of this (no lock to be had)
};

// Changes target while holding its directory's lock, so that games ending at the same
// time take turns: reads what it holds now, asks check whether it may be written over
// and change what to make of it, and commits the answer. When it is not ok, target
// holds what it held.
FileUpdate updateFile(Disk& disk, const std::filesystem::path& target, const FileChange& change,
                      const FileCheck& check = {}, const LockWait& wait = {});

}  // namespace zk
