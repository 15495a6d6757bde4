#pragma once
// What the harnesses share: a fresh machine and game for each input, with the game's
// output kept quiet, and a stop for a broken promise that the fuzzer reports.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/state/game.h"
#include "machine/machine.h"

namespace zk::fuzz {

struct Rig {
    // One machine serves every input of a run: building a fresh one (its planes and
    // the game's buffers) would cost more than most inputs do. What an input leaves
    // behind is data only, never a size or an offset the next input relies on.
    // It is built anew now and then all the same, as its DOS keeps every line the
    // game printed.
    static Rig& shared() {
        static std::unique_ptr<Rig> rig;
        static unsigned uses = 0;
        if (!rig || ++uses % 8192 == 0) rig = std::make_unique<Rig>();
        rig->ready();
        return *rig;
    }

    // A stop leaves the machine in text mode; it is not set back, as a mode set costs
    // more than most inputs do, and video memory takes the game's writes alike in
    // either mode.
    void ready() {
        game->display.drawPage = 0;
        game->display.shadowColour = 7;
    }

    Rig()
        : machine(std::make_unique<Machine>(MachineConfig{false, "/nonexistent-zandork-fuzz", 0})),
          game(std::make_unique<Game>(*machine)) {
        machine->dos.output = [](const std::string&) {};
        machine->biosSetMode(0x0D);
        game->display.shadowColour = 7;
    }
    std::unique_ptr<Machine> machine;
    std::unique_ptr<Game> game;
};

inline std::vector<uint8_t> bytesOf(const uint8_t* data, size_t size) {
    return std::vector<uint8_t>(data, data + size);
}

#ifdef ZANDORK_FUZZ_DATA
// A file of the game's own data, as the build made it.
inline std::vector<uint8_t> dataFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(ZANDORK_FUZZ_DATA) / name, std::ios::binary);
    if (!in) std::abort();  // the harness needs the built data
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
#endif

// A property that must hold for every input; breaking it is a finding.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace zk::fuzz
