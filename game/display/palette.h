#pragma once
// The sixteen colours of play as the DAC shows them, and the fades between black and
// the palette of a picture or mission.

#include <cstdint>

#include "game/state/display_state.h"

namespace zk {

struct Game;

// Blacks out the sixteen colours in the DAC and in the current palette. Nothing on an
// EGA.
void setBlackPalette(Game& game);
// Over 120 retraces, steps the current palette up toward the target, each component at
// its own rate, so that the last retrace shows the target. Nothing on an EGA.
void fadeIn(Game& game);
// Over 64 retraces, steps the current palette down toward black, each component at
// the rate its target gives it. Nothing on an EGA.
void fadeOut(Game& game);
// One step of a fade out lasting length steps, without a retrace wait: shows the current
// palette, then steps it down and counts the step in fadeStepCounter.
void fadeOutStep(Game& game, uint16_t length);
// Shows the current palette: colours 0..7 go to DAC entries 0..7, colours 8..15 to
// entries 16..23.
void writeCurrentPalette(Game& game);

}  // namespace zk
