/*
 * Turns speaker events into samples as emulated time passes, holds them in memory, and writes the
 * whole WAV file when the run finishes.
 */
#include "kit/taps/wav_tap.h"

#include "files/file_write.h"
#include "files/printable.h"
#include "kit/audio/wav_writer.h"
#include "kit/run/runner.h"

namespace zk {

WavTap::WavTap(std::string path) : path_(std::move(path)) {}

// Only checks the path, so a bad one stops the run at its start; nothing is written yet.
bool WavTap::open(std::string* error) {
    // Never written over or through what is not a file ("--wav /dev/null" as root).
    const std::string fault = outputFault(path_);
    if (fault.empty()) return true;
    if (error) *error = text::printable(path_, text::kShownNameBytes) + ": " + fault;
    return false;
}

void WavTap::onSpeaker(std::span<const SpeakerEvent> events) {
    for (const SpeakerEvent& e : events) renderer_.addEvent(e);
}

void WavTap::onPoll(Runner& runner) {
    renderer_.renderUntil(runner.machine().now(), samples_);
}

bool WavTap::finish(Runner& runner, std::string* error) {
    // Renders the stretch since the last poll, which would otherwise be missing from the end.
    renderer_.renderUntil(runner.machine().now(), samples_);
    return writeWav(path_, kWavSampleRate, samples_, error);
}

}  // namespace zk
