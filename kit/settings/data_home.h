#pragma once
// Where the window's game finds its files when no setting names a directory: the
// current directory when the game's files are there (the launcher starts it so), else
// the player's own copy in the XDG data home, seeded from the data installed beside the
// program. The copy keeps "best" across updates and rebuilds.

#include <filesystem>
#include <string>
#include <vector>

#include "kit/settings/settings.h"

namespace zk {

// True when a directory holds the game's files.
bool holdsGameData(const std::filesystem::path& directory);

// $XDG_DATA_HOME/zandork or ~/.local/share/zandork; empty when neither is set.
std::filesystem::path userDataDirectory(const EnvLookup& env);

// Copies every file of `from` into `to`, except a "best" that `to` already has: the
// player's best times are never replaced. A copy that is already the same is not
// written again. A `to` that is not there yet is made whole under a temporary name and
// then given its own. Leftovers of copies and writes that were killed part-way are
// removed first. False when a file could not be copied; problems go to `warnings`.
bool seedDataDirectory(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::vector<std::string>& warnings);

// The directory to run the game in. `program` is the running executable's path; the
// installed data is looked for at PREFIX/share/zandork/data beside PREFIX/bin, and a
// build tree's at data/ beside the program. With neither, the player's copy when it
// holds the game's files, else "." (where holdsGameData then says no).
std::filesystem::path findDataDirectory(const std::string& configured, const EnvLookup& env,
                                        const std::filesystem::path& program,
                                        std::vector<std::string>& warnings);

// The running program's path (for findDataDirectory), from /proc/self/exe or argv[0].
std::filesystem::path runningProgram(const char* argv0);

// For a player who started the game from a menu and sees no terminal: where the game's
// files were looked for when findDataDirectory found none, and what to do.
std::string noGameDataMessage(const EnvLookup& env, const std::filesystem::path& program);

// Said after the game stopped on a file of `directory` it could not use: which folder
// that is and what to do.
std::string dataFaultAdvice(const std::filesystem::path& directory);

}  // namespace zk
