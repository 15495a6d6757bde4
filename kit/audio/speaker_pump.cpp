/*
 * Gathers speaker changes as they arrive and, on each poll, hands them to the renderer before
 * rendering up to the machine's present moment, so each change sounds at its own time.
 */
#include "kit/audio/speaker_pump.h"

#include <algorithm>

#include "kit/run/port.h"
#include "kit/run/runner.h"

namespace zk {

SpeakerPump::SpeakerPump(Port& port, int sampleRate, const int& volumePercent)
    : port_(port), volume_(volumePercent), renderer_(sampleRate) {}

void SpeakerPump::onSpeaker(std::span<const SpeakerEvent> events) {
    waiting_.insert(waiting_.end(), events.begin(), events.end());
}

void SpeakerPump::onPoll(Runner& runner) {
    if (!port_.audioReady()) return;  // the changes wait for the card
    if (!port_.hasAudio()) {
        waiting_.clear();
        return;
    }
    for (const SpeakerEvent& e : waiting_) renderer_.addEvent(e);
    waiting_.clear();
    samples_.clear();
    renderer_.renderUntil(runner.machine().now(), samples_);
    if (samples_.empty()) return;
    // At 100 or above the samples go out untouched; at 50 a sample of 1001 becomes 500.
    if (volume_ < 100) {
        const int volume = std::max(volume_, 0);
        for (int16_t& sample : samples_) sample = static_cast<int16_t>(sample * volume / 100);
    }
    port_.queueAudio(samples_);
}

}  // namespace zk
