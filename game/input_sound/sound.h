#pragma once
// The timer interrupt handler that plays the two tunes, the speaker primitives and
// the sound effects of the game.

#include <cstdint>

#include "machine/interrupts.h"

namespace zk {

struct Game;

inline constexpr uint16_t kMusicIdle = 0, kMusicTuneA = 1, kMusicTuneB = 2, kMusicSilence = 3;

struct SoundState {
    uint8_t musicOn = 0;
    uint8_t effectsOn = 0;
    uint16_t musicMode = 0;
    uint16_t musicPosition = 0;
    int16_t noteTicks = 0;
    uint16_t notePart = 0;
    uint16_t currentNote = 0;
    double tempoA = 0.0;
    uint16_t tuneALength = 0;
    uint16_t tuneBLength = 0;
    InterruptVector savedVector;
    bool installed = false;
};

void installTimer(Game& game);
void restoreTimer(Game& game);
void timerHandler(Game& game);
void applySoundSetting(Game& game);
void soundEffect(Game& game, uint16_t frequency);
// The speaker primitives.
void tone(Game& game, uint32_t frequency);
void silence(Game& game);
// Channel 0 of the timer: the interrupt rate (65536 is the BIOS rate).
void setTimerDivisor(Game& game, uint32_t divisor);

}  // namespace zk
