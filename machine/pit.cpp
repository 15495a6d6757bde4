#include "machine/pit.h"

#include "machine/costs.h"

namespace zk {

void Pit::writeControl(uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kPortNs);
    int channel = value >> 6;
    if (channel > 2) return;  // read-back command: not used by the game
    lowNext_[channel] = true;
    if (channel == 2) {
        mode2_ = (value >> 1) & 7;
        // A control word sets the output high and stops the channel until a count comes.
        waiting2_ = true;
        recordSpeaker(SpeakerLoad::Held);
    }
}

void Pit::writeData(int channel, uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kPortNs);
    if (channel < 0 || channel > 2) return;
    if (lowNext_[channel]) {
        lowByte_[channel] = value;
        lowNext_[channel] = false;
        return;
    }
    lowNext_[channel] = true;
    uint32_t count = static_cast<uint32_t>(lowByte_[channel] | (value << 8));
    if (count == 0) count = 65536;
    if (channel == 0) {
        divisor0_ = count;
        if (onChannel0Loaded) onChannel0Loaded();
    } else if (channel == 2) {
        divisor2_ = count;
        const bool fresh = waiting2_;
        waiting2_ = false;
        recordSpeaker(fresh ? SpeakerLoad::Restart : SpeakerLoad::NextHalfCycle);
    }
}

uint8_t Pit::readPort61() {
    time_.notePortAccess();
    time_.spend(costs::kPortNs);
    return port61_;
}

void Pit::writePort61(uint8_t value) {
    time_.notePortAccess();
    time_.spend(costs::kPortNs);
    const bool wasOn = speakerOn();
    port61_ = value;
    // The speaker coming on opens the gate, whose rising edge restarts the count (the
    // game always switches both bits together), unless the channel waits for a count.
    if (speakerOn() != wasOn) recordSpeaker(waiting2_ ? SpeakerLoad::Held : SpeakerLoad::Restart);
}

int64_t Pit::tickPeriodNs() const {
    return static_cast<int64_t>(divisor0_) * 1'000'000'000 / costs::kPitHz;
}

double Pit::speakerFrequency() const {
    return static_cast<double>(costs::kPitHz) / static_cast<double>(divisor2_);
}

void Pit::recordSpeaker(SpeakerLoad load) {
    SpeakerEvent e{time_.now(), divisor2_, speakerOn(), load};
    // While silent, nothing is heard; while sounding, a count the channel restarts with
    // or a stop matters even when the count is the same.
    const bool changes =
        e.on != last_.on ||
        (e.on && (e.divisor != last_.divisor || load != SpeakerLoad::NextHalfCycle));
    if (!changes) return;
    last_ = e;
    log_.push_back(e);
}

}  // namespace zk
