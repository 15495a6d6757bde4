#pragma once
// The speaker as a WAV file, rendered as the run goes and written at its end.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/audio/speaker_renderer.h"
#include "kit/run/tap.h"

namespace zk {

inline constexpr int kWavSampleRate = 44100;

class WavTap final : public Tap {
  public:
    explicit WavTap(std::string path);

    bool open(std::string* error) override;
    void onSpeaker(std::span<const SpeakerEvent> events) override;
    void onPoll(Runner& runner) override;
    bool finish(Runner& runner, std::string* error) override;

  private:
    std::string path_;
    SpeakerRenderer renderer_{kWavSampleRate};
    std::vector<int16_t> samples_;
};

}  // namespace zk
