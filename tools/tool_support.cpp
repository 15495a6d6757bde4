#include "tools/tool_support.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "display/video.h"
#include "platform/file_write.h"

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

}  // namespace

std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& path,
                                              std::string* fault) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (fault) *fault = quoted(path) + ": no such file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (fault) *fault = quoted(path) + ": cannot be opened";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (in.bad()) {
        if (fault) *fault = quoted(path) + ": read error";
        return std::nullopt;
    }
    return bytes;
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
    std::cerr << "zandork-data " << command << ": " << message << "\n";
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
