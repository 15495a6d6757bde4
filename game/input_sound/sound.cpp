#include "game/input_sound/sound.h"

#include <cmath>

#include "game/input_sound/music_tables.h"
#include "game/state/game.h"

namespace zk {

namespace {

constexpr uint32_t kToneClock = 1193181;  // the clock the game divides by for a tone

// A note number n of either tune sounds entry n + 5; note 0 is a rest.
void playNote(Game& game, uint16_t note) {
    if (note == 0) {
        silence(game);
        return;
    }
    size_t entry = static_cast<size_t>(note) + 5;
    if (entry < kNoteFrequencies.size()) tone(game, kNoteFrequencies[entry]);
}

int16_t roundedTicks(double value) {
    return static_cast<int16_t>(std::lround(value));
}

void tuneATick(Game& game) {
    SoundState& s = game.sound;
    if (s.noteTicks == 0) {
        if (s.musicPosition > s.tuneALength || s.musicPosition == 0) s.musicPosition = 1;
        const auto& record = kTuneA[s.musicPosition - 1];
        playNote(game, record[0]);
        s.noteTicks = roundedTicks(record[1] * s.tempoA);
        ++s.musicPosition;
    }
    --s.noteTicks;
}

void tuneBTick(Game& game) {
    SoundState& s = game.sound;
    if (s.noteTicks <= 0) {
        ++s.notePart;
        if (s.notePart > 2) {
            ++s.musicPosition;
            s.notePart = 1;
            if (s.musicPosition > s.tuneBLength) s.musicPosition = 1;
        }
        if (s.musicPosition == 0 || s.musicPosition > s.tuneBLength) s.musicPosition = 1;
        const auto& record = kTuneB[s.musicPosition - 1];
        s.currentNote = record[s.notePart - 1];
        playNote(game, s.currentNote);
        // Tune B always uses 0.4, whatever tempoA says: every note lasts two ticks.
        s.noteTicks = static_cast<int16_t>(roundedTicks(record[5] * 0.4) / 2);
    } else {
        playNote(game, s.currentNote);
        --s.noteTicks;
    }
}

}  // namespace

void tone(Game& game, uint32_t frequency) {
    if (frequency <= 18) return;  // too low for the timer: the speaker keeps what it does
    Machine& m = game.machine;
    uint8_t p61 = m.readPort61();
    if ((p61 & 0x03) == 0) {
        m.writePort61(static_cast<uint8_t>(p61 | 0x03));
        m.pit.writeControl(0xB6);  // channel 2, low then high byte, square wave
    }
    uint32_t divisor = kToneClock / frequency;
    m.pit.writeData(2, static_cast<uint8_t>(divisor & 0xFF));
    m.pit.writeData(2, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}

void installTimer(Game& game) {
    SoundState& s = game.sound;
    s.notePart = 0;
    s.tuneALength = 120;
    s.tuneBLength = 144;
    s.tempoA = 0.4;
    s.noteTicks = 0;
    s.musicMode = kMusicIdle;
    s.musicPosition = 1;
    Machine& m = game.machine;
    s.savedVector = m.getVector(0x08);
    m.setVector(0x08, {m.newHandlerAddress(), [&game] { timerHandler(game); }});
    s.installed = true;
}

void timerHandler(Game& game) {
    Machine& m = game.machine;
    SoundState& s = game.sound;
    m.disableInterrupts();
    if (s.musicOn == 0) {
        s.musicPosition = 1;
        s.noteTicks = 0;
        silence(game);
    } else if (s.musicMode == kMusicTuneA) {
        tuneATick(game);
    } else if (s.musicMode == kMusicTuneB) {
        tuneBTick(game);
    }
    if (s.musicMode > kMusicTuneB) silence(game);
    m.enableInterrupts();
    // The previous handler is never called: the BIOS clock stands still meanwhile.
    m.endOfInterrupt(0x20);
}

void applySoundSetting(Game& game) {
    // 0 silent, 1 effects, 2 music, 3 both: bit 1 is the music, bit 0 the effects.
    // Any other value leaves the switches as they are.
    uint8_t setting = game.counters.soundSetting;
    if (setting > 3) return;
    game.sound.musicOn = static_cast<uint8_t>(setting >> 1);
    game.sound.effectsOn = static_cast<uint8_t>(setting & 1);
}

void soundEffect(Game& game, uint16_t frequency) {
    if (game.sound.effectsOn == 0 || game.counters.soundSetting == 0) return;
    game.machine.disableInterrupts();
    tone(game, frequency);
    game.machine.enableInterrupts();
}

}  // namespace zk
