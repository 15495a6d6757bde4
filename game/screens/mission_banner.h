#pragma once

#include <cstdint>
#include <string>

namespace zk {
struct Game;
// "MISSION " and the mission's number word; missions outside 1..10 have none.
std::string bannerText(uint8_t n);
// The mission's background fades in, the ship rises from below with a falling engine
// tone and "MISSION ..." is shown; then the counters and pools are made ready for play
// (20 ships, no time, empty enemy pools) and the in-game tune starts.
void missionBanner(Game& game, uint8_t n);
}  // namespace zk
