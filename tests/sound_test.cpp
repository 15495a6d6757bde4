// The timer handler, the two tunes and the sound effects, observed at the speaker.

#include "game/input_sound/sound.h"

#include <gtest/gtest.h>

#include "game/input_sound/music_tables.h"
#include "test_support.h"

namespace zk {
namespace {

struct SoundRig : test::Rig {
    SoundRig() {
        installTimer(*game);
        // The tests play the handler tick by tick; the clock's own ticks stay out.
        machine->setVector(0x08, {machine->newHandlerAddress(), [] {}});
    }
    // Runs exactly one timer interrupt.
    void tick() { timerHandler(*game); }
    double hz() const { return machine->pit.speakerOn() ? machine->pit.speakerFrequency() : 0.0; }
    static double noteHz(int note) {
        return 1193182.0 / static_cast<double>(1193181 / kNoteFrequencies[note + 5]);
    }
};

TEST(Sound, NoteTableIsTheEqualTemperedScaleWithItsFiveOddEntries) {
    EXPECT_EQ(kNoteFrequencies[46], 440);
    EXPECT_EQ(kNoteFrequencies[1], 33);
    EXPECT_EQ(kNoteFrequencies[108], 15808);
    EXPECT_EQ(kNoteFrequencies[23], 116);
    EXPECT_EQ(kNoteFrequencies[36], 246);
    EXPECT_EQ(kNoteFrequencies[48], 493);
    EXPECT_EQ(kNoteFrequencies[61], 1046);
    EXPECT_EQ(kNoteFrequencies[69], 1662);
    for (int e = 73; e <= 108; ++e) EXPECT_EQ(kNoteFrequencies[e], 2 * kNoteFrequencies[e - 12]);
}

TEST(Sound, TimerRateFollowsTheDivisor) {
    test::Rig rig;
    Machine& m = *rig.machine;
    installTimer(*rig.game);
    int eoi = m.endOfInterrupts();
    m.delayMs(1000);
    EXPECT_NEAR(m.endOfInterrupts() - eoi, 18, 1);  // 18.2 Hz at the BIOS rate
    setTimerDivisor(*rig.game, 38400);
    eoi = m.endOfInterrupts();
    m.delayMs(10000);
    EXPECT_NEAR(m.endOfInterrupts() - eoi, 311, 2);  // 31.07 Hz
    // The BIOS clock stands still while our handler is in.
    EXPECT_EQ(m.biosTickCount(), 0u);
    restoreTimer(*rig.game);
    setTimerDivisor(*rig.game, 65536);
    uint32_t before = m.biosTickCount();
    m.delayMs(1000);
    EXPECT_NEAR(static_cast<int>(m.biosTickCount() - before), 18, 1);
}

TEST(Sound, TuneBPlaysEveryNoteForTwoTicksAndWraps) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 2;
    applySoundSetting(g);
    g.sound.musicMode = kMusicTuneB;
    // Record 1 is 28/20: two ticks of each.
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(28));
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(28));
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(20));
    rig.tick();
    // Record 2 is 35/0: its second note is a rest.
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(35));
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.hz(), 0.0);
    rig.tick();
    EXPECT_EQ(rig.hz(), 0.0);
    // Whatever its duration byte, a record takes four ticks: 576 for the tune.
    for (int i = 8; i < 576; ++i) rig.tick();
    EXPECT_EQ(g.sound.musicPosition, 144);
    rig.tick();
    EXPECT_EQ(g.sound.musicPosition, 1);
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(28));
}

TEST(Sound, TuneAAtTempoOneChangesNoteEveryFourTicksAndWraps) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 3;
    applySoundSetting(g);
    g.sound.tempoA = 1.0;
    g.sound.musicMode = kMusicTuneA;
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(16));
    // An effect outlasts the ticks until the next note starts under tune A.
    soundEffect(g, 1000);
    rig.tick();
    rig.tick();
    rig.tick();
    EXPECT_NEAR(rig.hz(), 1000.0, 1.0);
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(20));
    for (int i = 6; i <= 480; ++i) rig.tick();
    EXPECT_EQ(g.sound.musicPosition, 121);
    rig.tick();
    EXPECT_EQ(g.sound.musicPosition, 2);
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(16));
}

TEST(Sound, InPlayAnEffectLastsUntilTheNextTick) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 3;
    applySoundSetting(g);
    g.sound.musicMode = kMusicTuneB;
    rig.tick();
    soundEffect(g, 1000);
    EXPECT_NEAR(rig.hz(), 1000.0, 1.0);
    rig.tick();  // the note goes on, and sounds again
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(28));
}

TEST(Sound, MusicOffSilencesEveryTickAndRestartsTheTune) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 1;
    applySoundSetting(g);
    g.sound.musicMode = kMusicTuneB;
    soundEffect(g, 440);
    EXPECT_GT(rig.hz(), 0.0);
    rig.tick();
    EXPECT_EQ(rig.hz(), 0.0);
    EXPECT_EQ(g.sound.musicPosition, 1);
    // Switching the music back on resumes from the part it had reached.
    g.sound.notePart = 1;
    g.counters.soundSetting = 3;
    applySoundSetting(g);
    rig.tick();
    EXPECT_DOUBLE_EQ(rig.hz(), SoundRig::noteHz(20));  // note 2 of record 1
}

TEST(Sound, IdleModeLeavesTheSpeakerAlone) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 3;
    applySoundSetting(g);
    g.sound.musicMode = kMusicIdle;
    soundEffect(g, 700);
    for (int i = 0; i < 10; ++i) rig.tick();
    EXPECT_NEAR(rig.hz(), 700.0, 1.0);
    g.sound.musicMode = kMusicSilence;
    rig.tick();
    EXPECT_EQ(rig.hz(), 0.0);
}

TEST(Sound, SwitchesFollowTheSetting) {
    struct Case {
        uint8_t setting;
        uint8_t music, effects;
    };
    SoundRig rig;
    Game& g = *rig.game;
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 0}, Case{3, 1, 1}}) {
        g.counters.soundSetting = c.setting;
        applySoundSetting(g);
        EXPECT_EQ(g.sound.musicOn, c.music) << int(c.setting);
        EXPECT_EQ(g.sound.effectsOn, c.effects) << int(c.setting);
    }
    g.counters.soundSetting = 7;  // unknown settings leave the switches alone
    applySoundSetting(g);
    EXPECT_EQ(g.sound.musicOn, 1);
    EXPECT_EQ(g.sound.effectsOn, 1);
}

TEST(Sound, EffectsObeyTheSwitchesAndIgnoreLowFrequencies) {
    SoundRig rig;
    Game& g = *rig.game;
    g.counters.soundSetting = 2;  // music only: effects are silent
    applySoundSetting(g);
    soundEffect(g, 500);
    EXPECT_EQ(rig.hz(), 0.0);
    g.counters.soundSetting = 1;
    applySoundSetting(g);
    soundEffect(g, 18);
    soundEffect(g, 0);
    EXPECT_EQ(rig.hz(), 0.0);
    soundEffect(g, 19);
    EXPECT_NEAR(rig.hz(), 19.0, 0.01);
    soundEffect(g, 18);  // keeps the tone that was sounding
    EXPECT_NEAR(rig.hz(), 19.0, 0.01);
    // effectsOn with a setting of 0 still makes no sound.
    silence(g);
    g.counters.soundSetting = 0;
    g.sound.effectsOn = 1;
    soundEffect(g, 800);
    EXPECT_EQ(rig.hz(), 0.0);
}

TEST(Sound, RestoreTimerGivesTheVectorBackAndSilences) {
    test::Rig rig;
    Game& g = *rig.game;
    uint32_t bios = rig.machine->vector(0x08).address;
    installTimer(g);
    g.counters.soundSetting = 1;
    applySoundSetting(g);
    soundEffect(g, 300);
    restoreTimer(g);
    EXPECT_EQ(rig.machine->vector(0x08).address, bios);
    EXPECT_FALSE(rig.machine->pit.speakerOn());
}

}  // namespace
}  // namespace zk
