#pragma once
// A fresh machine and game for each test, in a directory of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/state/game.h"
#include "machine/machine.h"

namespace zk::test {

inline std::filesystem::path freshDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / "zandork-tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A machine in the 16-colour mode with the resting register state, and a game on it.
struct Rig {
    explicit Rig(bool ega = false, bool planarMode = true)
        : directory(freshDirectory()),
          machine(std::make_unique<Machine>(MachineConfig{ega, directory, 0})),
          game(std::make_unique<Game>(*machine)) {
        machine->dos.output = [this](const std::string& line) { printed.push_back(line); };
        if (planarMode) machine->biosSetMode(0x0D);
        game->display.shadowColour = 7;
        game->display.egaOnly = ega ? 1 : 0;
    }
    std::filesystem::path directory;
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Game> game;
    std::vector<std::string> printed;
};

// Runs something that must end the program, and gives its exit code.
inline int exitCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    ADD_FAILURE() << "the program did not stop";
    return -1;
}

// The registers every drawing operation must leave as it found them.
inline void expectRestingState(const Vga& vga) {
    EXPECT_EQ(vga.mapMask(), 0x0F);
    EXPECT_EQ(vga.gcRegister(gc::kEnableSetReset), 0x00);
    EXPECT_EQ(vga.gcRegister(gc::kDataRotate), 0x00);
    EXPECT_EQ(vga.gcRegister(gc::kMode), 0x00);
    EXPECT_EQ(vga.gcRegister(gc::kColorDontCare), 0x0F);
    EXPECT_EQ(vga.gcRegister(gc::kBitMask), 0xFF);
}

}  // namespace zk::test
