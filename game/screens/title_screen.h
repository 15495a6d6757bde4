#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zk {
struct Game;
// The title picture, nine seconds for a key, the fade, both pages set up with the status
// panel, "cfg" read. Quit ends the program; another key returns (a game starts); no key
// runs the demo and shows the title again. On return mission, lastMission and credits
// hold "cfg", totalTime is 0 and fadeFactor 1.0. A missing or unsound "cfg" stops the
// program with a message naming it.
void titleScreen(Game& game);

// The three bytes of "cfg" as the game uses them, and what is wrong with them (nullptr
// when they are sound: missions 1..10, the last not before the first).
struct GameSetup {
    uint8_t mission = 0;
    uint8_t lastMission = 0;
    uint8_t credits = 0;
};
const char* checkSetup(const GameSetup& setup);
// The set-up that the bytes of "cfg" hold (the first three count), or what is wrong with
// them: empty when they are sound.
std::string parseSetup(std::span<const uint8_t> bytes, GameSetup& setup);
// Reads "cfg" into the counters: mission, lastMission and credits. A missing, short or
// unsound file stops the program with a message naming it (exit code 1).
void readSetup(Game& game);
}  // namespace zk
