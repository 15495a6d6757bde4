#pragma once
// A disk that tells what the running program sees from what a power cut leaves behind.
// A file's bytes reach the disk only when the file is synced; a change of the directory
// (a new name, a rename, a removal) may or may not have reached it until the directory
// is synced, so what survives is asked for at both extremes. Every call is a step, and a
// write takes one byte at most: the power can be cut after any step, and any one step
// can be made to fail instead.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/file_commit.h"

namespace zk::test {

class ModelDisk final : public Disk {
  public:
    // Thrown by every call once the power is gone.
    struct PowerCut {};
    // Which of the directory changes not yet synced a cut leaves.
    enum class Unsynced { NoneSurvive, AllSurvive };
    using Bytes = std::vector<uint8_t>;

    // A file from before: its name and its bytes are on the disk.
    void place(const std::filesystem::path& path, const Bytes& bytes);
    // The power goes once this many steps are done.
    void cutAfter(int steps) { cutAfter_ = steps; }
    // Step number `step` (from 1) fails with this errno instead of doing anything.
    void failAt(int step, int error) {
        failAt_ = step;
        failError_ = error;
    }

    int steps() const { return static_cast<int>(calls_.size()); }
    // The name of the call that was each step, from the first.
    const std::vector<std::string>& calls() const { return calls_; }
    // What the program finds under path now, if anything.
    std::optional<Bytes> seen(const std::filesystem::path& path) const;
    // What is found under path when the disk comes back after the cut.
    std::optional<Bytes> survivor(const std::filesystem::path& path, Unsynced unsynced) const;

    int create(const std::filesystem::path& path) override;
    ssize_t write(int file, const uint8_t* bytes, size_t count) override;
    bool sync(int file) override;
    bool close(int file) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool syncDirectory(const std::filesystem::path& directory) override;
    void remove(const std::filesystem::path& path) override;
    Contents read(const std::filesystem::path& path) override;
    // Every name the program sees now.
    std::vector<std::filesystem::path> names() const;

  private:
    struct Contents {
        Bytes written;  // what the program wrote
        Bytes synced;   // what of it is on the disk
    };
    // Counts the step; false when it is the one to fail (errno is set then).
    bool step(const char* call);
    std::optional<Bytes> lookUp(const std::map<std::filesystem::path, size_t>& names,
                                const std::filesystem::path& path, bool synced) const;

    std::vector<Contents> files_;
    std::map<std::filesystem::path, size_t> names_;        // as the program sees them
    std::map<std::filesystem::path, size_t> syncedNames_;  // as the disk holds them
    std::map<int, size_t> open_;                           // descriptor -> file
    int nextDescriptor_ = 3;
    std::vector<std::string> calls_;
    int cutAfter_ = -1;
    int failAt_ = 0;
    int failError_ = 0;
};

}  // namespace zk::test
