#pragma once
// The game flow from the title to the end screens, and one frame of play.

#include <cstdint>

namespace zk {

struct Game;

// Title, then missions from the configured first one until the game is lost or the
// last mission is won, then the title again. Never returns: the program ends through
// the exits of start-up.
[[noreturn]] void gameFlow(Game& game);

// Loads mission n and keeps the map as loaded, for traces.
void startMission(Game& game, uint8_t n);

// One frame of a mission, its steps in their fixed order: objects created by an earlier
// step are moved and drawn by the later steps of the same frame.
void playFrame(Game& game);

// Whether playFrame goes on: ships or a credit left, and targets left.
bool missionGoesOn(const Game& game);

// The message line of the frame loop: drawn while it is on, for messageTimer frames.
void drawMessageLine(Game& game);

}  // namespace zk
