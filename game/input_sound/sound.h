#pragma once
// The timer interrupt handler that plays the two tunes, the speaker primitives and
// the sound effects of the game.

#include <cstdint>

// restoreTimer, silence and setTimerDivisor live with the state, where giving the
// machine back reaches them; the sound's users find them here as ever.
#include "game/state/input_sound_state.h"
#include "game/state/machine_handback.h"

namespace zk {

struct Game;

inline constexpr uint16_t kMusicIdle = 0, kMusicTuneA = 1, kMusicTuneB = 2, kMusicSilence = 3;

void installTimer(Game& game);
void timerHandler(Game& game);
void applySoundSetting(Game& game);
void soundEffect(Game& game, uint16_t frequency);
// The speaker primitive that sounds: on at frequency.
void tone(Game& game, uint32_t frequency);

}  // namespace zk
