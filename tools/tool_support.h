#pragma once
// What the data subcommands share: whole files in and out, and a game of our own to
// run the game's readers and drawing routines on, with its stops turned into messages.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/state/game.h"
#include "kit/picture/png_io.h"
#include "machine/machine.h"

namespace zk::tools {

// Every input is read by the game's own reader: what is not a regular file (a FIFO
// that would wait for a writer, a device that never ends, a directory) is refused, and
// the size is held to the format's limit before a byte is read, so no input can hang
// the tool or fill its memory. Each gives the whole file, or nullopt and *fault naming
// the file and the fault.

// A file of the game's own formats (banks, the font, pictures, missions): none is
// larger than the game itself reads.
std::optional<std::vector<uint8_t>> readDataFile(const std::filesystem::path& path,
                                                 std::string* fault);
// A readable source text.
std::optional<std::vector<uint8_t>> readSource(const std::filesystem::path& path,
                                               std::string* fault);
// A PNG with a palette: its indices and colours.
std::optional<IndexedImage> readPalettePicture(const std::filesystem::path& path,
                                               std::string* fault);
// A mission recording, as --replay takes it (checked the same way).
std::optional<std::vector<uint8_t>> readRecording(const std::filesystem::path& path,
                                                  std::string* fault);

// Writes the whole file by way of a temporary file, so that a failed run never leaves
// half a data file behind. False (and *fault says why) when it failed.
bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                std::string* fault);
bool writeText(const std::filesystem::path& path, const std::string& text, std::string* fault);

// Prints "zandork-data COMMAND: message" to standard error, control bytes escaped and a
// very long message cut, and returns exit code 1.
int fail(const std::string& command, const std::string& message);
// Prints the usage line of a command and returns exit code 2.
int usage(const std::string& command, const std::string& arguments);
// Checks the number of arguments; prints the usage line when it is wrong.
bool checkArgs(const std::string& command, const std::vector<std::string>& args, size_t least,
               size_t most, const std::string& usage);

// A machine in the 16-colour mode with a game on it, as the game has them after
// start-up, so that its own readers and drawing routines can be run on our files.
struct GameRig {
    explicit GameRig(const std::filesystem::path& directory = ".");
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Game> game;
    std::vector<std::string> printed;

    // Runs step; when the game stops on a fault, returns what it printed (or a plain
    // note when it printed nothing), else nullopt.
    std::optional<std::string> run(const std::function<void()>& step);
};

}  // namespace zk::tools
