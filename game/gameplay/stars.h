#pragma once
// Twenty stars that shine through the black parts of the map.

#include <array>
#include <cstdint>

namespace zk {

struct Game;

inline constexpr int kStarCount = 20;

struct Stars {
    std::array<uint16_t, kStarCount + 1> starX{};  // indexed 1..20
    std::array<uint8_t, kStarCount + 1> starY{};
};

void scatterStars(Game& game);  // the start positions, drawn from the random generator
void drawStars(Game& game);
void driftStars(Game& game);  // once per frame, after the objects are drawn

}  // namespace zk
