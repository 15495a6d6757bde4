#pragma once
// The programmable interval timer: channel 0 drives the timer interrupt, channel 2
// the speaker, gated by bits 0 and 1 of port 61h. Every change of the speaker is
// recorded with its emulated time; the hosts turn that record into sound.

#include <cstdint>
#include <functional>
#include <vector>

#include "machine/clock.h"

namespace zk {

// How channel 2 takes up a change, in its square-wave mode.
enum class SpeakerLoad : uint8_t {
    // A count written while it counts: the current half-cycle runs out at the old count.
    NextHalfCycle,
    // A count after a control word, or the gate opening: a fresh cycle starts, output high.
    Restart,
    // A control word: the output stays high and the counter stands until its count comes.
    Held,
};

struct SpeakerEvent {
    int64_t timeNs = 0;
    uint32_t divisor = 65536;  // channel 2 count; 0 written means 65536
    bool on = false;           // gate and speaker data both enabled
    SpeakerLoad load = SpeakerLoad::Restart;
};

class Pit {
  public:
    // Takes the clock its ports pay into; starts with counts of 65536 and the speaker off.
    explicit Pit(Clock& time) : time_(time) {}

    // Each of the four ports costs a slow port access.

    // OUT 43h: a control word; the channel's next data byte is the low one. On channel 2
    // it sets the mode and holds the output high until a count comes.
    void writeControl(uint8_t value);
    // OUT 40h..42h: the low byte of a count, then the high one (0 means 65536). A whole
    // count on channel 0 calls onChannel0Loaded; on channel 2 it changes the tone.
    void writeData(int channel, uint8_t value);
    // IN 61h: the port as last written (bit 0 the speaker's gate, bit 1 its data).
    uint8_t readPort61();
    // OUT 61h: the speaker sounds while bits 0 and 1 are both set; a change is logged.
    void writePort61(uint8_t value);

    // Channel 0: its count, and the time between two timer interrupts it gives.
    uint32_t channel0Divisor() const { return divisor0_; }
    int64_t tickPeriodNs() const;
    // Channel 2 and the speaker, free of cost: the count, port 61h, whether it sounds,
    // the tone in hertz and the mode of the last control word.
    uint32_t channel2Divisor() const { return divisor2_; }
    uint8_t port61() const { return port61_; }
    bool speakerOn() const { return (port61_ & 3) == 3; }
    double speakerFrequency() const;
    uint8_t channel2Mode() const { return mode2_; }

    // Every change a listener could hear, in time order; the host empties it once it has
    // turned the changes into sound.
    std::vector<SpeakerEvent>& speakerLog() { return log_; }
    // Called when channel 0 has a new count.
    std::function<void()> onChannel0Loaded;

  private:
    void recordSpeaker(SpeakerLoad load);

    Clock& time_;
    uint32_t divisor0_ = 65536;
    uint32_t divisor2_ = 65536;
    uint8_t mode2_ = 0;
    bool waiting2_ = false;  // channel 2 has had a control word and waits for its count
    bool lowNext_[3] = {true, true, true};
    uint8_t lowByte_[3] = {0, 0, 0};
    uint8_t port61_ = 0;
    SpeakerEvent last_{};
    std::vector<SpeakerEvent> log_;
};

}  // namespace zk
