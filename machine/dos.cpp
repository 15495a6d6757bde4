/*
 * Serves file calls from buffers in memory: open loads the whole content, read, write and seek
 * work on that buffer and its position, and close puts a created file in place. Handles are keys
 * into one map, counted upward and not reused. Files provided in memory come before those in the
 * directory, both when opening and when closing. Calls from open to close charge the clock before
 * doing their work, so a failing call costs the same, while lookups cost nothing.
 */
#include "machine/dos.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "files/file_read.h"
#include "files/file_write.h"
#include "machine/costs.h"

namespace zk {

namespace {

// Refuses separators and the drive colon, so "A:SAVE" fails while "SAVE.DAT" passes. A zero byte
// is refused because a system call would end the name there and reach a different file.
bool isBareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](char c) { return c == '\0'; });
}

// The cast matters: std::tolower is undefined for negative values other than EOF, which bytes
// above 127 may be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

Dos::Dos(Clock& time, std::filesystem::path directory)
    : time_(time), directory_(std::move(directory)) {}

std::optional<std::filesystem::path> Dos::findFile(const std::string& name) const {
    if (!isBareName(name)) return std::nullopt;
    std::error_code ec;
    std::filesystem::path exact = directory_ / name;
    // Whatever holds the name is found, so that a directory or a FIFO in a file's place
    // is named for what it is rather than taken for a missing file.
    if (std::filesystem::exists(exact, ec)) return exact;
    // No exact match, so the directory is searched without regard to case. If several names differ
    // only in case, the first one listed wins, and that order is unspecified. A directory that
    // cannot be opened yields no entries.
    std::string want = lower(name);
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        if (lower(entry.path().filename().string()) == want && entry.exists(ec))
            return entry.path();
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Dos::findLink(const std::string& name) const {
    if (auto found = findFile(name)) return found;
    if (!isBareName(name)) return std::nullopt;
    // A link that leads nowhere holds its name as much as a file does.
    std::error_code ec;
    // A second pass is needed because exists follows a link and is false when its target is gone,
    // while is_symlink looks at the entry itself.
    const std::string want = lower(name);
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        if (lower(entry.path().filename().string()) == want && entry.is_symlink(ec))
            return entry.path();
    }
    return std::nullopt;
}

bool Dos::isLink(const std::string& name) const {
    // A name held in memory hides whatever the directory has, as it does for open.
    if (memoryFiles_.count(lower(name)) != 0) return false;
    const std::optional<std::filesystem::path> found = findLink(name);
    std::error_code ec;
    return found && std::filesystem::is_symlink(*found, ec);
}

bool Dos::exists(const std::string& name) const {
    return memoryFiles_.count(lower(name)) != 0 || findFile(name).has_value();
}

void Dos::provideFile(const std::string& name, std::vector<uint8_t> bytes) {
    memoryFiles_[lower(name)] = std::move(bytes);
}

int Dos::open(const std::string& name) {
    time_.spend(costs::kServiceCallNs);
    if (auto it = memoryFiles_.find(lower(name)); it != memoryFiles_.end()) {
        OpenFile f;
        // The handle gets its own copy, so replacing the memory file later does not change what
        // this handle reads.
        f.data = it->second;
        int h = nextHandle_++;
        files_[h] = std::move(f);
        return h;
    }
    lastFault_.clear();
    auto path = findFile(name);
    if (!path) return -1;
    FileRead read = readFile(*path, kLargestFile, FileKinds::RegularOnly, readCall_);
    if (!read.ok()) {
        // A file that vanished between the search and the read counts as missing, so the fault
        // stays empty and openFault gives the caller's own wording.
        if (read.status != FileRead::Status::Missing) lastFault_ = read.fault;
        return -1;
    }
    OpenFile f;
    f.data = std::move(read.bytes);
    int h = nextHandle_++;
    files_[h] = std::move(f);
    return h;
}

// Nothing reaches the disk until close. The buffer starts empty, so the old content is replaced
// whole, not extended.
int Dos::create(const std::string& name) {
    time_.spend(costs::kServiceCallNs);
    if (!isBareName(name)) return -1;
    auto existing = findFile(name);
    OpenFile f;
    f.writable = true;
    // Keeps the spelling already on disk: creating "SAVE.DAT" where "save.dat" exists rewrites
    // that file rather than adding a second.
    f.target = existing ? *existing : directory_ / name;
    int h = nextHandle_++;
    files_[h] = std::move(f);
    return h;
}

Dos::OpenFile* Dos::file(int handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
}

const Dos::OpenFile* Dos::file(int handle) const {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
}

size_t Dos::read(int handle, uint8_t* dest, size_t count) {
    time_.spend(costs::kServiceCallNs);
    OpenFile* f = file(handle);
    // A seek may leave the position beyond the end; without this test the subtraction below would
    // wrap to a huge count. With 10 bytes and position 8, asking for 5 gives 2.
    if (!f || f->pos >= f->data.size()) return 0;
    size_t n = std::min(count, f->data.size() - f->pos);
    std::copy_n(f->data.begin() + f->pos, n, dest);
    f->pos += static_cast<uint32_t>(n);
    return n;
}

size_t Dos::write(int handle, const uint8_t* src, size_t count) {
    time_.spend(costs::kServiceCallNs);
    OpenFile* f = file(handle);
    if (!f || !f->writable) return 0;
    // Writing past the end fills the gap with zeros: 4 bytes, position 6 and a count of 2 make 8
    // bytes, with bytes 4 and 5 zero.
    if (f->data.size() < f->pos + count) f->data.resize(f->pos + count);
    std::copy_n(src, count, f->data.begin() + f->pos);
    f->pos += static_cast<uint32_t>(count);
    return count;
}

void Dos::seek(int handle, uint32_t pos) {
    time_.spend(costs::kServiceCallNs);
    if (OpenFile* f = file(handle)) f->pos = pos;
}

uint32_t Dos::position(int handle) const {
    const OpenFile* f = file(handle);
    return f ? f->pos : 0;
}

uint32_t Dos::size(int handle) const {
    const OpenFile* f = file(handle);
    return f ? static_cast<uint32_t>(f->data.size()) : 0;
}

bool Dos::close(int handle) {
    time_.spend(costs::kServiceCallNs);
    auto it = files_.find(handle);
    if (it == files_.end()) return false;
    OpenFile f = std::move(it->second);
    // The handle is gone before the commit is tried, so a failed close cannot be repeated on it.
    files_.erase(it);
    if (!f.writable) return true;
    // A file that is held in memory is rewritten there.
    if (auto mem = memoryFiles_.find(lower(f.target.filename().string()));
        mem != memoryFiles_.end()) {
        mem->second = std::move(f.data);
        return true;
    }
    return commitFile(disk(), f.target, f.data);
}

FileUpdate Dos::update(const std::string& name, const FileChange& change, const FileCheck& check) {
    time_.spend(costs::kServiceCallNs);
    FileUpdate result;
    if (!isBareName(name)) {
        result.fault = "is not a name in the game's directory";
        return result;
    }
    if (auto mem = memoryFiles_.find(lower(name)); mem != memoryFiles_.end()) {
        // For a file in memory check is not asked and no lock is taken. When change returns
        // nothing the content stays, and the result is still ok.
        if (auto next = change(mem->second)) mem->second = std::move(*next);
        result.ok = true;
        return result;
    }
    // findLink rather than findFile, so that a link leading nowhere is seen and not taken for a
    // free name.
    const std::filesystem::path named = findLink(name).value_or(directory_ / name);
    const std::optional<std::filesystem::path> target = rewriteTarget(named, &result.fault);
    if (!target) return result;
    LockWait wait;
    wait.stopWaiting = stopWaiting;
    wait.tell = [this, &name](const std::string& what) { printLine("\"" + name + "\": " + what); };
    return updateFile(disk(), *target, change, check, wait);
}

void Dos::printLine(const std::string& line) {
    time_.spend(costs::kServiceCallNs);
    // Kept whether or not a callback takes the line, so printed() lists them all.
    printed_.push_back(line);
    if (output) {
        output(line);
    } else {
        std::cout << line << '\n' << std::flush;
    }
}

void Dos::exitProgram(int code) {
    // An exception rather than std::exit, so the stack unwinds and destructors run on the way to
    // the catcher.
    throw ProgramExit{code};
}

}  // namespace zk
