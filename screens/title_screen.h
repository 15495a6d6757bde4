#pragma once

#include <cstdint>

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
}  // namespace zk
