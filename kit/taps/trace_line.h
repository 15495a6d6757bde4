#pragma once
// The headless runner's trace: one JSON object a line for every page flip, with the
// game's state at that moment (docs/game-flow.md lists the fields).

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pit.h"

namespace zk {

// Summary: the counters, the player and the pools' counts; Full: every slot too.
enum class TraceDetail { Summary, Full };

struct Game;

// The line of one flip, newline included: its number and moment, the game's state
// when there is a game (the pools' every slot, the stars, the cooldowns and the
// changed cells too with TraceDetail::Full), and the speaker changes since the last
// flip.
std::string traceLine(int flip, int64_t nowNs, const Game* game, TraceDetail detail,
                      const std::vector<SpeakerEvent>& speaker);

}  // namespace zk
