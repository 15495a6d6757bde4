#pragma once
// Turns the record of speaker changes into sound: a band-limited square wave at the
// timer's frequency, shaped like the small cone of a PC speaker. The same changes
// always give the same samples, however the rendering is split into calls, so a WAV
// written by a test is reproducible to the bit.

#include <cstdint>
#include <deque>
#include <vector>

#include "machine/pit.h"

namespace zk {

class SpeakerRenderer {
  public:
    explicit SpeakerRenderer(int sampleRate = 44100);

    // Changes must come in the order of their times; one older than the samples
    // already rendered takes effect at the first sample not yet rendered.
    void addEvent(const SpeakerEvent& e);
    // Appends the samples of the emulated time up to untilNs: sample n stands for the
    // moment n / sampleRate seconds, and is rendered once the moment of sample n + 1
    // has been reached (an edge between the two bears on both). One second of
    // emulated time is therefore exactly sampleRate samples.
    void renderUntil(int64_t untilNs, std::vector<int16_t>& out);
    int sampleRate() const { return sampleRate_; }
    // Samples rendered so far.
    int64_t position() const { return position_; }
    // Appends the time in seconds of every edge of the ideal square wave rendered from now
    // on (the channel's output as the timer drives it), for tests; nullptr stops.
    void logEdges(std::vector<double>* out) { edgeLog_ = out; }

  private:
    struct Pending {
        int64_t sample;   // the first sample at or after the change
        double fraction;  // how far before that sample it falls, in samples [0, 1)
        SpeakerEvent event;
    };

    void apply(const SpeakerEvent& e, double at);
    void setCount(uint32_t divisor);
    void edge(double at);
    void step(double at, double newLevel);
    double filter(double x);

    int sampleRate_;
    int64_t position_ = 0;  // the next sample to render
    std::deque<Pending> pending_;

    // The square wave, with times in samples counted from position_.
    bool on_ = false;
    bool audible_ = false;  // on, counting, and low enough for the band limit to carry
    double highHalf_ = 0;   // samples: an odd count's high half is one count longer
    double lowHalf_ = 0;
    uint32_t nextCount_ = 0;  // a count waiting for the end of the half-cycle; 0 none
    double nextEdge_ = 0;     // time of the next edge while audible
    std::vector<double>* edgeLog_ = nullptr;
    double level_ = 0;               // the ideal square's level: +1, -1, or 0 at rest
    double sampleLevel_ = 0;         // the level the current sample sees
    double correction_[2] = {0, 0};  // band-limiting residue for this sample and the next

    // The cone: a one-pole high-pass and a two-pole low-pass.
    double hpCoef_ = 0;
    double hpPrevIn_ = 0, hpOut_ = 0;
    double lpB0_ = 0, lpB1_ = 0, lpB2_ = 0, lpA1_ = 0, lpA2_ = 0;
    double lpZ1_ = 0, lpZ2_ = 0;
};

}  // namespace zk
