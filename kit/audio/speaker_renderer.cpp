#include "kit/audio/speaker_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "machine/costs.h"

namespace zk {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// The cone's response: it cannot move air below about 120 Hz nor follow much above
// 4.3 kHz.
constexpr double kHighPassHz = 120.0;
constexpr double kLowPassHz = 4300.0;
// The square at +-1 becomes about 0.4 of full scale; the high-pass overshoot at each
// edge brings the loudest tones to a little over half.
constexpr double kAmplitude = 0.4 * 32767.0;
// A square whose half period is shorter than this many samples cannot be drawn with
// two-sample steps without folding back into the audible range; above that pitch (a
// fifth of the sample rate short of Nyquist, far beyond the cone) the speaker only
// sits at its average.
constexpr double kShortestHalfPeriod = 1.25;
// Filter states this small are silence; flushing them keeps the output exactly zero
// once the cone has come to rest, and keeps denormals out of the loop.
constexpr double kRest = 1e-12;

double flushed(double v) {
    return std::fabs(v) < kRest ? 0.0 : v;
}

}  // namespace

SpeakerRenderer::SpeakerRenderer(int sampleRate) : sampleRate_(std::max(sampleRate, 1000)) {
    const double rate = sampleRate_;
    const double rc = 1.0 / (2.0 * std::numbers::pi * kHighPassHz);
    hpCoef_ = rc / (rc + 1.0 / rate);

    // Butterworth low-pass, Q = 1/sqrt(2).
    const double w0 = 2.0 * std::numbers::pi * std::min(kLowPassHz, 0.45 * rate) / rate;
    const double alpha = std::sin(w0) / std::numbers::sqrt2;
    const double cosw = std::cos(w0);
    const double a0 = 1.0 + alpha;
    lpB0_ = (1.0 - cosw) / 2.0 / a0;
    lpB1_ = (1.0 - cosw) / a0;
    lpB2_ = lpB0_;
    lpA1_ = -2.0 * cosw / a0;
    lpA2_ = (1.0 - alpha) / a0;
}

void SpeakerRenderer::addEvent(const SpeakerEvent& e) {
    // The first sample at or after the change, and how far before it the change falls,
    // in exact integers so that the result does not depend on when it was added.
    const int64_t t = std::max<int64_t>(e.timeNs, 0);
    const int64_t rate = sampleRate_;
    const int64_t scaled = (t % kNsPerSecond) * rate;  // below 1e9 * rate: no overflow
    int64_t sample = (t / kNsPerSecond) * rate + scaled / kNsPerSecond;
    int64_t remainder = scaled % kNsPerSecond;
    double fraction = 0.0;
    if (remainder != 0) {
        ++sample;
        fraction =
            static_cast<double>(kNsPerSecond - remainder) / static_cast<double>(kNsPerSecond);
    }
    // Changes never go back in time.
    if (!pending_.empty()) {
        const Pending& last = pending_.back();
        if (sample < last.sample || (sample == last.sample && fraction > last.fraction)) {
            sample = last.sample;
            fraction = last.fraction;
        }
    }
    pending_.push_back({sample, fraction, e});
}

void SpeakerRenderer::renderUntil(int64_t untilNs, std::vector<int16_t>& out) {
    const int64_t until = std::max<int64_t>(untilNs, 0);
    const int64_t target =
        (until / kNsPerSecond) * sampleRate_ + (until % kNsPerSecond) * sampleRate_ / kNsPerSecond;
    if (target <= position_) return;
    // No reserve for just these samples: called every few milliseconds, an exact
    // reserve would copy the whole buffer each time instead of growing it geometrically.
    constexpr double kNever = std::numeric_limits<double>::infinity();

    while (position_ < target) {
        // Every edge up to the next sample's moment bears on this sample. Times are in
        // samples from this one.
        sampleLevel_ = level_;
        for (;;) {
            const double edgeAt = audible_ ? nextEdge_ : kNever;
            double eventAt = kNever;
            if (!pending_.empty()) {
                const Pending& p = pending_.front();
                // A change that came too late for the samples already out starts now.
                eventAt = std::max(0.0, static_cast<double>(p.sample - position_) - p.fraction);
            }
            if (std::min(edgeAt, eventAt) > 1.0) break;
            if (edgeAt <= eventAt) {
                edge(edgeAt);
            } else {
                apply(pending_.front().event, eventAt);
                pending_.pop_front();
            }
        }

        const double x = sampleLevel_ + correction_[0];
        correction_[0] = correction_[1];
        correction_[1] = 0.0;
        if (audible_) nextEdge_ -= 1.0;
        ++position_;

        const double y = std::round(filter(x) * kAmplitude);
        out.push_back(static_cast<int16_t>(std::clamp(y, -32767.0, 32767.0)));
    }
}

void SpeakerRenderer::apply(const SpeakerEvent& e, double at) {
    if (!e.on) {
        // The cone falls back to rest; the filters let it settle without a click.
        on_ = false;
        audible_ = false;
        nextCount_ = 0;
        step(at, 0.0);
        return;
    }
    if (e.load == SpeakerLoad::Held) {
        // A control word: the output goes high and stays there until the count comes.
        on_ = true;
        audible_ = false;
        nextCount_ = 0;
        step(at, 1.0);
        return;
    }
    if (e.load == SpeakerLoad::NextHalfCycle && on_ && audible_) {
        // A new count while sounding: the half-cycle under way runs out at the old count,
        // and the wave goes on from its next edge at the new one.
        nextCount_ = e.divisor;
        return;
    }
    // The gate opens, or a count follows a control word (or comes to a wave too high to
    // follow): the counter starts a fresh cycle with its output high.
    on_ = true;
    nextCount_ = 0;
    setCount(e.divisor);
    step(at, audible_ ? 1.0 : 0.0);
    nextEdge_ = at + highHalf_;
}

void SpeakerRenderer::setCount(uint32_t divisor) {
    const double samplesPerCount =
        static_cast<double>(sampleRate_) / static_cast<double>(costs::kPitHz);
    // Whole counts: the counter steps by two, and an odd count spends its extra count high.
    const uint32_t highCounts = (divisor + 1) / 2;
    const uint32_t lowCounts = divisor / 2;
    highHalf_ = static_cast<double>(highCounts) * samplesPerCount;
    lowHalf_ = static_cast<double>(lowCounts) * samplesPerCount;
    audible_ = static_cast<double>(divisor) * samplesPerCount / 2.0 >= kShortestHalfPeriod;
}

void SpeakerRenderer::edge(double at) {
    if (edgeLog_)
        edgeLog_->push_back((static_cast<double>(position_) + at) /
                            static_cast<double>(sampleRate_));
    step(at, -level_);
    // The end of a half-cycle is where a count written meanwhile takes over.
    if (nextCount_ != 0) {
        setCount(nextCount_);
        nextCount_ = 0;
        if (!audible_) {
            step(at, 0.0);
            return;
        }
    }
    nextEdge_ += level_ > 0 ? highHalf_ : lowHalf_;
}

void SpeakerRenderer::step(double at, double newLevel) {
    const double h = newLevel - level_;
    if (h == 0.0) return;
    level_ = newLevel;
    // Two-sample polynomial band-limited step: the ideal step blurred over one sample
    // either side of the edge, added as the difference from the naive step.
    if (at <= 0.0) {
        sampleLevel_ = newLevel;
        correction_[0] -= h / 2.0;
    } else {
        const double before = 1.0 - at;
        correction_[0] += h * before * before / 2.0;
        correction_[1] -= h * at * at / 2.0;
    }
}

double SpeakerRenderer::filter(double x) {
    hpOut_ = flushed(hpCoef_ * (hpOut_ + x - hpPrevIn_));
    hpPrevIn_ = x;
    const double in = hpOut_;
    const double y = lpB0_ * in + lpZ1_;
    lpZ1_ = flushed(lpB1_ * in - lpA1_ * y + lpZ2_);
    lpZ2_ = flushed(lpB2_ * in - lpA2_ * y);
    return flushed(y);
}

}  // namespace zk
