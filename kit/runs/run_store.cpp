#include "kit/runs/run_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/file_commit.h"
#include "files/printable.h"

namespace zk {

namespace {

// Why a name cannot hold what we keep there ("is a link"), empty when it can: nothing
// there, or what want says.
std::string nodeFault(const std::filesystem::path& path, bool wantFolder) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string()
                               : std::string("cannot be looked at: ") + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return "is a link; runs are kept in the game's own folder, not through links";
    if (wantFolder && !S_ISDIR(st.st_mode)) return "is not a folder";
    if (!wantFolder && !S_ISREG(st.st_mode)) return "is not a regular file";
    return {};
}

}  // namespace

std::string runFileName(uint8_t mission) {
    return "mission" + std::to_string(mission) + ".run";
}

std::filesystem::path keptRunPath(const std::filesystem::path& directory, uint8_t mission) {
    return directory / kRunsFolder / runFileName(mission);
}

RunKeeping keepRun(const std::filesystem::path& directory, const Run& run, const LockWait& wait,
                   FlockCall flockCall) {
    RunKeeping result;
    const std::filesystem::path folder = directory / kRunsFolder;
    const std::filesystem::path target = folder / runFileName(run.mission);
    const std::string shown = text::printable(target.string(), text::kShownNameBytes);
    auto fail = [&](const std::filesystem::path& at, const std::string& fault) {
        result.outcome = RunKeeping::Outcome::NotKept;
        result.fault = text::printable(at.string(), text::kShownNameBytes) + ": " + fault +
                       "; this flight's run is not kept";
        return result;
    };

    // The lock "best" is written under: one game at a time keeps what it has.
    DirectoryLock lock = lockDirectory(directory, wait, flockCall);
    if (lock.status() == DirectoryLock::Status::Busy ||
        lock.status() == DirectoryLock::Status::GivenUp)
        return fail(directory, lock.fault());
    if (!lock.held())
        result.warning = text::printable(directory.string(), text::kShownNameBytes) + ": " +
                         lock.fault() + "; two games ending at once may lose a run";

    if (std::string fault = nodeFault(folder, true); !fault.empty()) return fail(folder, fault);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return fail(folder, std::string("cannot be made: ") + std::strerror(errno));
    if (std::string fault = nodeFault(folder, true); !fault.empty()) return fail(folder, fault);
    if (std::string fault = nodeFault(target, false); !fault.empty()) return fail(target, fault);

    bool faster = false;
    const FileChange change = [&](const std::optional<std::vector<uint8_t>>& present)
        -> std::optional<std::vector<uint8_t>> {
        if (present) {
            // check has let through only a run of this mission.
            const auto theirs = parseRun(*present, shown);
            if (theirs && theirs->timePoints <= run.timePoints) {
                faster = true;
                return std::nullopt;
            }
        }
        return encodeRun(run);
    };
    const FileCheck check = [&](const std::vector<uint8_t>& present) -> std::string {
        // What is there and is no run of ours for this mission may be the player's own
        // (a run from a newer game, a note): it is left as it is.
        std::string why;
        const auto theirs = parseRun(present, shown, &why);
        if (!theirs) return "holds no run this game reads (" + why.substr(shown.size() + 2) + ")";
        if (theirs->mission != run.mission)
            return "holds a run of mission " + std::to_string(theirs->mission) + ", left as it is";
        return {};
    };
    PosixDisk disk(flockCall);
    const FileUpdate update = updateFile(disk, target, change, check, wait);
    if (!update.warning.empty() && result.warning.empty())
        result.warning = shown + ": " + update.warning;
    if (!update.ok) return fail(target, update.fault);
    result.outcome = faster ? RunKeeping::Outcome::Faster : RunKeeping::Outcome::Kept;
    return result;
}

}  // namespace zk
