/*
 * Decides which directory the game reads its data from and, for data shipped with the program,
 * makes a copy in the user's own directory. findDataDirectory leads the search: a configured path
 * wins, then the current directory, then two places relative to the program. Shipped data goes
 * through seedDataDirectory to the path userDataDirectory works out. Trouble while copying becomes
 * text in warnings, and the search still returns a path.
 */
#include "hosts/common/data_home.h"

#include <system_error>

#include "platform/dos.h"
#include "platform/file_read.h"
#include "platform/file_write.h"

namespace zk {

namespace fs = std::filesystem;

bool holdsGameData(const fs::path& directory) {
    // With an error_code, a directory that is missing or cannot be read counts as holding no data
    // instead of throwing.
    std::error_code ec;
    for (const char* name : {"cfg", "CFG", "ships.spr", "SHIPS.SPR", "mapl1", "MAPL1"})
        if (fs::is_regular_file(directory / name, ec)) return true;
    return false;
}

fs::path userDataDirectory(const EnvLookup& env) {
    // A relative XDG_DATA_HOME is passed over: with "data" there and HOME=/h the result is
    // /h/.local/share/zandork.
    if (const char* data = env("XDG_DATA_HOME"); data && *data == '/')
        return fs::path(data) / "zandork";
    if (const char* home = env("HOME"); home && *home)
        return fs::path(home) / ".local/share/zandork";
    return {};
}

void seedDataDirectory(const fs::path& from, const fs::path& to,
                       std::vector<std::string>& warnings) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        warnings.push_back(to.string() + ": cannot be made (" + ec.message() + ")");
        return;
    }
    // If from cannot be opened, the iterator starts at its end, so nothing is copied and ec
    // reaches the warning after the loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const fs::path name = entry.path().filename();
        const fs::path target = to / name;
        std::string lowered = name.string();
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Best times already in the target are kept, while other files that differ from the
        // shipped ones are overwritten.
        if (lowered == "best" && fs::exists(target, ec)) continue;
        // Whole, through a temporary name of its own that no link can take: an
        // interrupted copy never leaves half a file.
        const FileRead read = readFile(entry.path(), Dos::kLargestFile);
        std::string fault = read.fault;
        // A copy that is already the same is left alone: writing every file again, each
        // made sure of on the disk, would cost every start tens of milliseconds.
        if (read.ok() && readFile(target, Dos::kLargestFile).bytes == read.bytes) continue;
        if (read.ok()) writeOutputFile(target, read.bytes, &fault);
        if (!fault.empty())
            warnings.push_back(target.string() + ": cannot be copied from " +
                               entry.path().string() + " (" + fault + ")");
    }
    if (ec) warnings.push_back(from.string() + ": cannot be read (" + ec.message() + ")");
}

fs::path findDataDirectory(const std::string& configured, const EnvLookup& env,
                           const fs::path& program, std::vector<std::string>& warnings) {
    // Taken as given, without checking that it holds game data.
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
        seedDataDirectory(shipped, mine, warnings);
        std::error_code ec;
        // Seeding reports only through warnings, so the directory itself is checked here. One file
        // that failed to copy does not send the game back to the shipped data.
        if (!fs::is_directory(mine, ec)) {
            warnings.push_back(mine.string() +
                               " is not a directory; set XDG_DATA_HOME (or HOME) to one. "
                               "Playing from the installed data");
            return shipped;
        }
        return mine;
    }
    return ".";
}

}  // namespace zk
