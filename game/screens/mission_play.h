#pragma once
// The frame of play: a mission loaded, its frames played one by one, and whether it
// goes on. The game flow plays it; the demo starts its mission here too.

#include <cstdint>

namespace zk {

struct Game;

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
