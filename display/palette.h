#pragma once
// The sixteen colours of play as the DAC shows them, and the fades between black and
// the palette of a picture or mission.

#include <array>
#include <cstdint>

namespace zk {

struct Game;

struct PaletteState {
    std::array<uint8_t, 48> currentPalette{};  // red, green, blue of colours 0..15, 0..63
    std::array<uint8_t, 48> targetPalette{};
    uint16_t fadeStepCounter = 0;
};

void setBlackPalette(Game& game);
void fadeIn(Game& game);
void fadeOut(Game& game);
void fadeOutStep(Game& game, uint16_t length);
// Colours 0..7 go to DAC entries 0..7, colours 8..15 to entries 16..23.
void writeCurrentPalette(Game& game);

}  // namespace zk
