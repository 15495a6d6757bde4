// From the timer interrupt to the sound file: the mission tune played by the handler,
// recorded at the speaker, rendered and written as a WAV, is heard at the right pitches.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_support.h"
#include "game/input_sound/music_tables.h"
#include "game/input_sound/sound.h"
#include "kit/audio/speaker_renderer.h"
#include "kit/audio/wav_writer.h"
#include "test_support.h"

namespace zk {
namespace {

TEST(AudioChain, MissionTuneIsHeardAtItsNotePitches) {
    test::Rig rig;
    Game& g = *rig.game;
    installTimer(g);
    setTimerDivisor(g, 38400);
    g.counters.soundSetting = 2;
    applySoundSetting(g);
    g.sound.musicMode = kMusicTuneB;
    rig.machine->delayMs(1500);

    const std::vector<SpeakerEvent>& log = rig.machine->pit.speakerLog();
    SpeakerRenderer renderer(44100);
    for (const SpeakerEvent& e : log) renderer.addEvent(e);
    // Switching the gate on before loading the count makes a change that lasts a few
    // microseconds; the notes are what stays.
    std::vector<SpeakerEvent> events;
    for (size_t i = 0; i < log.size(); ++i)
        if (i + 1 == log.size() || log[i + 1].timeNs - log[i].timeNs > 100'000)
            events.push_back(log[i]);
    std::vector<int16_t> rendered;
    renderer.renderUntil(rig.machine->now(), rendered);
    auto wav = rig.directory / "tune-b.wav";
    ASSERT_TRUE(writeWav(wav.string(), 44100, rendered));

    int rate = 0;
    std::vector<int16_t> samples = test::readWavSamples(wav, rate);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(samples, rendered);

    // Records 1 and 2: 28/20, 35/rest; record 3 again 28/20. Each note lasts two ticks.
    const int expectedNotes[] = {28, 20, 35, 0, 28, 20, 35, 0, 24, 21, 31, 0};
    size_t checked = 0;
    for (size_t i = 0; i + 1 < events.size() && checked < std::size(expectedNotes); ++i) {
        double start = static_cast<double>(events[i].timeNs) / 1e9;
        double end = static_cast<double>(events[i + 1].timeNs) / 1e9;
        int note = expectedNotes[checked++];
        if (note == 0) {
            EXPECT_FALSE(events[i].on) << "event " << i;
            continue;
        }
        ASSERT_TRUE(events[i].on) << "event " << i;
        EXPECT_NEAR(end - start, 2 * 38400.0 / 1193182.0, 0.002) << "event " << i;
        double want = kNoteFrequencies[note + 5];
        double heard = test::pitchOf(samples, rate, start + 0.01, end - 0.005);
        EXPECT_NEAR(heard, want, want * 0.03) << "note " << note << " at " << start << " s";
    }
    EXPECT_EQ(checked, std::size(expectedNotes));
}

}  // namespace
}  // namespace zk
