#include "tools/tool_support.h"

#include <iostream>

#include "files/file_read.h"
#include "files/file_write.h"
#include "files/printable.h"
#include "game/display/video.h"
#include "kit/taps/mission_recording.h"
#include "machine/dos.h"

namespace zk::tools {

namespace {

// "\"PATH\"", for messages. Built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on "literal" + std::string.
std::string quoted(const std::filesystem::path& path) {
    std::string s(1, '"');
    s += path.string();
    s += '"';
    return s;
}

// A source is the printed form of a data file, one character a pixel or a few a byte,
// with comments between: sixteen times the largest data file leaves room for any.
constexpr size_t kLargestSource = 16 * Dos::kLargestFile;
// As the headless runner takes a recording: a frame a byte, an hour of play is some
// 126,000 bytes.
constexpr size_t kLargestRecording = 4u << 20;

std::optional<std::vector<uint8_t>> readInput(const std::filesystem::path& path, size_t limit,
                                              std::string* fault) {
    FileRead read = readFile(path, limit);
    if (!read.ok()) {
        if (fault) *fault = quoted(path) + ": " + read.fault;
        return std::nullopt;
    }
    return std::move(read.bytes);
}

}  // namespace

std::optional<std::vector<uint8_t>> readDataFile(const std::filesystem::path& path,
                                                 std::string* fault) {
    return readInput(path, Dos::kLargestFile, fault);
}

std::optional<std::vector<uint8_t>> readSource(const std::filesystem::path& path,
                                               std::string* fault) {
    return readInput(path, kLargestSource, fault);
}

std::optional<IndexedImage> readPalettePicture(const std::filesystem::path& path,
                                               std::string* fault) {
    auto bytes = readInput(path, kLargestPng, fault);
    if (!bytes) return std::nullopt;
    return decodePngIndexed(*bytes, quoted(path), fault);
}

std::optional<std::vector<uint8_t>> readRecording(const std::filesystem::path& path,
                                                  std::string* fault) {
    auto bytes = readInput(path, kLargestRecording, fault);
    if (!bytes) return std::nullopt;
    return parseMissionRecording(*bytes, quoted(path), fault);
}

bool writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                std::string* fault) {
    std::string why;
    if (writeOutputFile(path, bytes, &why)) return true;
    if (fault) *fault = quoted(path) + ": " + why;
    return false;
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string* fault) {
    return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()), fault);
}

int fail(const std::string& command, const std::string& message) {
    // Every fault leaves by this door, with what it echoes of the command line and the
    // sources (file names, words of a line) shown as text and held to a few lines.
    std::cerr << "zandork-data " << command << ": "
              << text::printable(message, 2 * text::kShownNameBytes) << "\n";
    return 1;
}

int usage(const std::string& command, const std::string& arguments) {
    std::cerr << "usage: zandork-data " << command << " " << arguments << "\n";
    return 2;
}

bool checkArgs(const std::string& command, const std::vector<std::string>& args, size_t least,
               size_t most, const std::string& arguments) {
    if (args.size() >= least && args.size() <= most) return true;
    usage(command, arguments);
    return false;
}

GameRig::GameRig(const std::filesystem::path& directory)
    : machine(std::make_unique<Machine>(MachineConfig{false, directory, 0})),
      game(std::make_unique<Game>(*machine)) {
    machine->dos.output = [this](const std::string& line) { printed.push_back(line); };
    setVideoMode(*game, 0x0D);
    game->display.drawPage = 0;
    game->display.shadowColour = 7;
}

std::optional<std::string> GameRig::run(const std::function<void()>& step) {
    printed.clear();
    try {
        step();
    } catch (const ProgramExit& e) {
        std::string message;
        for (const std::string& line : printed) message += (message.empty() ? "" : "; ") + line;
        if (message.empty())
            message = "the game's reader stopped (exit code " + std::to_string(e.code) +
                      ") without a message";
        return message;
    }
    return std::nullopt;
}

}  // namespace zk::tools
