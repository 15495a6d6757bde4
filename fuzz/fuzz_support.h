#pragma once
// What the harnesses share: a fresh machine and game for each input, with the game's
// output kept quiet, and a stop for a broken promise that the fuzzer reports.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "shell/game.h"

namespace zk::fuzz {

struct Rig {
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

// A property that must hold for every input; breaking it is a finding.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace zk::fuzz
