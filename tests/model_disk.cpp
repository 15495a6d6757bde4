/*
 * Models a disk in memory as numbered file contents, each with written and synced bytes, and two
 * name maps that point into them: the program's view and the disk's. Calls change the program's
 * view; sync copies one file's bytes across, and syncDirectory copies names. Contents are only
 * ever appended, so an index held by a map or descriptor stays valid after its name is replaced or
 * removed.
 */
#include "model_disk.h"

#include <cerrno>

namespace zk::test {

void ModelDisk::place(const std::filesystem::path& path, const Bytes& bytes) {
    files_.push_back({bytes, bytes});
    names_[path] = syncedNames_[path] = files_.size() - 1;
}

// The cut is checked before the call is recorded: with cutAfter_ 3, three calls run and the fourth
// throws. A failing call still counts as a step.
bool ModelDisk::step(const char* call) {
    if (cutAfter_ >= 0 && steps() >= cutAfter_) throw PowerCut{};
    calls_.emplace_back(call);
    if (steps() != failAt_) return true;
    errno = failError_;
    return false;
}

std::optional<ModelDisk::Bytes> ModelDisk::lookUp(
    const std::map<std::filesystem::path, size_t>& names, const std::filesystem::path& path,
    bool synced) const {
    auto it = names.find(path);
    if (it == names.end()) return std::nullopt;
    const Contents& c = files_[it->second];
    return synced ? c.synced : c.written;
}

std::optional<ModelDisk::Bytes> ModelDisk::seen(const std::filesystem::path& path) const {
    return lookUp(names_, path, false);
}

std::optional<ModelDisk::Bytes> ModelDisk::survivor(const std::filesystem::path& path,
                                                    Unsynced unsynced) const {
    // Every unsynced change came after the last sync of the directory, so all of them
    // together are the directory as the program sees it.
    return lookUp(unsynced == Unsynced::AllSurvive ? names_ : syncedNames_, path, true);
}

int ModelDisk::create(const std::filesystem::path& path) {
    if (!step("create")) return -1;
    // An existing path gets new, empty contents; syncedNames_ still leads to the old ones until
    // the directory is synced.
    files_.emplace_back();
    names_[path] = files_.size() - 1;
    open_[nextDescriptor_] = files_.size() - 1;
    return nextDescriptor_++;
}

ssize_t ModelDisk::write(int file, const uint8_t* bytes, size_t count) {
    if (!step("write")) return -1;
    auto it = open_.find(file);
    if (it == open_.end()) {
        errno = EBADF;
        return -1;
    }
    // An empty write still costs a step.
    if (count == 0) return 0;
    files_[it->second].written.push_back(bytes[0]);
    return 1;
}

bool ModelDisk::sync(int file) {
    if (!step("sync")) return false;
    auto it = open_.find(file);
    if (it == open_.end()) return false;
    Contents& c = files_[it->second];
    c.synced = c.written;
    return true;
}

bool ModelDisk::close(int file) {
    if (!step("close")) return false;
    return open_.erase(file) == 1;
}

bool ModelDisk::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!step("rename")) return false;
    auto it = names_.find(from);
    if (it == names_.end()) {
        errno = ENOENT;
        return false;
    }
    // Copied out first, because the erase invalidates the iterator. Erasing before assigning also
    // lets a rename onto itself keep its name.
    const size_t file = it->second;
    names_.erase(it);
    names_[to] = file;
    return true;
}

bool ModelDisk::syncDirectory(const std::filesystem::path& directory) {
    if (!step("sync directory")) return false;
    // Drops names gone from the program's view, direct children only. After a.tmp is renamed to a,
    // this forgets a.tmp and the loop below points a to its file, whose bytes may still be
    // unsynced.
    std::erase_if(syncedNames_, [&](const auto& entry) {
        return entry.first.parent_path() == directory && names_.count(entry.first) == 0;
    });
    for (const auto& [path, file] : names_)
        if (path.parent_path() == directory) syncedNames_[path] = file;
    return true;
}

void ModelDisk::remove(const std::filesystem::path& path) {
    if (!step("remove")) return;
    names_.erase(path);
}

Disk::Contents ModelDisk::read(const std::filesystem::path& path) {
    Disk::Contents c;
    if (!step("read")) {
        c.readable = false;
        return c;
    }
    c.bytes = seen(path);
    return c;
}

std::vector<std::filesystem::path> ModelDisk::names() const {
    std::vector<std::filesystem::path> out;
    for (const auto& [name, file] : names_) out.push_back(name);
    return out;
}

}  // namespace zk::test
