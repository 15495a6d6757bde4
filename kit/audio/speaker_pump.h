#pragma once
// The speaker to the port's sound queue: its changes become samples every poll, from
// the moment the port can take them (what changed before waits for that moment, and is
// dropped where there is no sound at all).

#include <cstdint>
#include <vector>

#include "kit/audio/speaker_renderer.h"
#include "kit/run/tap.h"

namespace zk {

class Port;

class SpeakerPump final : public Tap {
  public:
    // volumePercent: the player's loudness, 0 to 100, read as the sound goes out.
    SpeakerPump(Port& port, int sampleRate, const int& volumePercent);

    void onSpeaker(std::span<const SpeakerEvent> events) override;
    void onPoll(Runner& runner) override;

  private:
    Port& port_;
    const int& volume_;
    SpeakerRenderer renderer_;
    std::vector<SpeakerEvent> waiting_;
    std::vector<int16_t> samples_;
};

}  // namespace zk
