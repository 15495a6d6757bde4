#include "kit/settings/data_home.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "files/file_commit.h"
#include "files/file_read.h"
#include "files/file_write.h"
#include "files/printable.h"
#include "machine/dos.h"

namespace zk {

namespace fs = std::filesystem;

bool holdsGameData(const fs::path& directory) {
    std::error_code ec;
    for (const char* name : {"cfg", "CFG", "ships.spr", "SHIPS.SPR", "mapl1", "MAPL1"})
        if (fs::is_regular_file(directory / name, ec)) return true;
    return false;
}

fs::path userDataDirectory(const EnvLookup& env) {
    if (const char* data = env("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "zandork";
    if (const char* home = env("HOME"); home && *home)
        return fs::path(home) / ".local/share/zandork";
    return {};
}

namespace {

// A path from the environment or the disk, as a message shows it.
std::string shown(const fs::path& path) {
    return text::printable(path.string(), text::kShownNameBytes);
}

std::string lowered(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Copies what from holds into to, file by file, each whole or not at all; false when a
// file could not be copied (said in warnings).
bool copyFiles(const fs::path& from, const fs::path& to, std::vector<std::string>& warnings) {
    std::error_code ec;
    bool whole = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path name = entry.path().filename();
        const fs::path target = to / name;
        if (lowered(name.string()) == "best" && fs::exists(fs::symlink_status(target, ec)))
            continue;
        const FileRead read = readFile(entry.path(), Dos::kLargestFile);
        std::string fault = read.fault;
        // A copy that is already the same is left alone: writing every file again, each
        // made sure of on the disk, would cost every start tens of milliseconds.
        if (read.ok() && readFile(target, Dos::kLargestFile).bytes == read.bytes) continue;
        if (read.ok()) writeOutputFile(target, read.bytes, &fault);
        if (!fault.empty()) {
            warnings.push_back(shown(target) + ": cannot be copied from " + shown(entry.path()) +
                               " (" + fault + ")");
            whole = false;
        }
    }
    if (ec) {
        warnings.push_back(shown(from) + ": cannot be read (" + ec.message() + ")");
        whole = false;
    }
    return whole;
}

// Removes a directory a first copy killed part-way left: its regular files, then it.
void removeCopyLeftBehind(const fs::path& directory) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) fs::remove(entry.path(), ec);
    fs::remove(directory, ec);  // only when nothing else is left in it
}

}  // namespace

bool seedDataDirectory(const fs::path& from, const fs::path& to,
                       std::vector<std::string>& warnings) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        removeLeftoverTemporaries(to);
        return copyFiles(from, to, warnings);
    }
    // A first copy is made under a name of its own and given the real one only once
    // it is whole: a start that is killed, or a disk that fills, never leaves a home
    // that looks ready and is not.
    const fs::path parent = to.parent_path();
    fs::create_directories(parent, ec);
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = temporaryNameOwner(name);
        if (owner > 0 && name.rfind(to.filename().string() + ".tmp.", 0) == 0 &&
            entry.is_directory(ec) && !entry.is_symlink(ec) && ::kill(owner, 0) != 0 &&
            errno == ESRCH)
            removeCopyLeftBehind(entry.path());
    }
    fs::path staging = to;
    staging += ".tmp." + std::to_string(::getpid()) + ".1";
    if (!fs::create_directory(staging, ec)) {
        warnings.push_back(shown(to) + ": cannot be made (" +
                           (ec ? ec.message() : std::string("its temporary name is taken")) + ")");
        return false;
    }
    if (copyFiles(from, staging, warnings)) {
        fs::rename(staging, to, ec);
        if (!ec) return true;
        // Another game starting at the same moment made it first: that one is used.
        if (fs::is_directory(to)) {
            removeCopyLeftBehind(staging);
            return copyFiles(from, to, warnings);
        }
        warnings.push_back(shown(to) + ": cannot be made (" + ec.message() + ")");
    }
    removeCopyLeftBehind(staging);
    return false;
}

fs::path findDataDirectory(const std::string& configured, const EnvLookup& env,
                           const fs::path& program, std::vector<std::string>& warnings) {
    if (!configured.empty()) return configured;
    if (holdsGameData(".")) return ".";
    const fs::path bin = program.parent_path();
    for (const fs::path& shipped : {bin / "../share/zandork/data", bin / "data"}) {
        if (!holdsGameData(shipped)) continue;
        const fs::path mine = userDataDirectory(env);
        if (mine.empty()) {
            // Nowhere to keep a copy: read it where it is.
            warnings.push_back(
                "neither HOME nor XDG_DATA_HOME is set: the best times are kept "
                "in the installed data, if at all; set HOME to keep them");
            return shipped;
        }
        std::error_code ec;
        if (fs::exists(mine, ec) && !fs::is_directory(mine, ec)) {
            warnings.push_back(shown(mine) +
                               " is not a directory; set XDG_DATA_HOME (or HOME) to one. "
                               "Playing from the installed data");
            return shipped;
        }
        if (!seedDataDirectory(shipped, mine, warnings)) {
            // Half a copy could mix two versions of the game's files: the installed
            // data is whole, so the game is played from there.
            warnings.push_back("playing from the installed data in " + shown(shipped) +
                               ", where the best times may not be kept; make room in " +
                               shown(mine.parent_path()) +
                               ", or set XDG_DATA_HOME (or HOME) to a directory that can "
                               "hold a copy");
            return shipped;
        }
        return mine;
    }
    // Nothing installed any more, but the player's copy of an earlier install is whole.
    if (const fs::path mine = userDataDirectory(env); !mine.empty() && holdsGameData(mine))
        return mine;
    return ".";
}

fs::path runningProgram(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    self = fs::absolute(argv0 ? argv0 : "", ec);
    return ec ? fs::path() : self;
}

namespace {

fs::path absoluteFolder(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    fs::path normal = (ec ? path : full).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
}

}  // namespace

std::string noGameDataMessage(const EnvLookup& env, const fs::path& program) {
    std::string looked = "the folder it was started in (" + shown(absoluteFolder(".")) + ")";
    const fs::path bin = program.parent_path();
    looked += ", the installed data (" + shown(absoluteFolder(bin / "../share/zandork/data")) + ")";
    if (const fs::path mine = userDataDirectory(env); !mine.empty())
        looked += " and your copy of it (" + shown(mine) + ")";
    return "The game's files were not found. Looked in " + looked +
           ".\n\nInstall the game again: in its source folder, cmake --install build --prefix "
           "~/.local (or the prefix used before). Or set ZANDORK_DATA (or data in "
           "settings.ini) to the folder that holds them.";
}

std::string dataFaultAdvice(const fs::path& directory) {
    return "The game's files are read from " + shown(absoluteFolder(directory)) +
           ". Install the game again to put them back, or set ZANDORK_DATA (or data in "
           "settings.ini) to a folder that holds all of them.";
}

}  // namespace zk
