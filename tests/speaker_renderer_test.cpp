#include "kit/audio/speaker_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace zk {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSecond = 1000 * kMs;

uint32_t divisorFor(double hz) {
    return static_cast<uint32_t>(std::lround(1193182.0 / hz));
}

std::vector<int16_t> render(const std::vector<SpeakerEvent>& events, int64_t untilNs) {
    SpeakerRenderer renderer;
    for (const auto& e : events) renderer.addEvent(e);
    std::vector<int16_t> out;
    renderer.renderUntil(untilNs, out);
    return out;
}

int zeroCrossings(const std::vector<int16_t>& s, size_t from, size_t to) {
    int count = 0;
    int last = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) {
        int sign = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
        if (sign != 0) {
            if (last != 0 && sign != last) ++count;
            last = sign;
        }
    }
    return count;
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(int{s[i]}));
    return p;
}

// Power of one frequency over the whole signal, Hann-windowed.
double powerAt(const std::vector<int16_t>& s, double hz, int rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate;
    double s1 = 0, s2 = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(n - 1));
        double s0 = window * s[i] + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
}

TEST(SpeakerRenderer, OneSecondIsOneSecondOfSamplesAndAToneHasItsPitchAndLoudness) {
    auto s = render({{0, divisorFor(440), true}}, kSecond);
    ASSERT_EQ(s.size(), 44100u);
    EXPECT_NEAR(zeroCrossings(s, 0, s.size()), 880, 3);
    // About half of full scale, never clipped.
    int p = peak(s, 4410, s.size());
    EXPECT_GT(p, 32767 * 35 / 100);
    EXPECT_LT(p, 32767 * 70 / 100);
}

TEST(SpeakerRenderer, TheConeComesToRestWhenTheSpeakerIsSwitchedOff) {
    auto s = render({{0, divisorFor(440), true}, {200 * kMs, divisorFor(440), false}}, kSecond);
    const size_t off = 200 * 441 / 10;
    const int tone = peak(s, 0, off);
    // Switching off makes no click louder than the tone itself...
    EXPECT_LE(peak(s, off, s.size()), tone);
    // ...and after a few time constants of the cone there is exact silence.
    EXPECT_EQ(peak(s, off + 50 * 441 / 10, s.size()), 0);
    // Silence from the start: nothing at all.
    EXPECT_EQ(peak(render({}, kSecond), 0, 44100), 0);
}

TEST(SpeakerRenderer, ANewCountKeepsThePhaseOfTheWave) {
    // A count nudged every millisecond, faster than the wave's half period: a wave that
    // restarted at each new count would never reach its next edge.
    std::vector<SpeakerEvent> events;
    for (int ms = 0; ms < 1000; ++ms)
        events.push_back({ms * kMs, ms % 2 ? 2712u : 2711u, true, SpeakerLoad::NextHalfCycle});
    auto s = render(events, kSecond);
    EXPECT_NEAR(zeroCrossings(s, 0, s.size()), 880, 4);

    // Two pitches in turn: each half second has its own count of crossings.
    s = render({{0, divisorFor(440), true}, {500 * kMs, divisorFor(880), true}}, kSecond);
    EXPECT_NEAR(zeroCrossings(s, 0, 22050), 440, 3);
    EXPECT_NEAR(zeroCrossings(s, 22050, 44100), 880, 3);
}

// The channel's edges as the renderer draws them, in seconds.
std::vector<double> edgesOf(const std::vector<SpeakerEvent>& events, int64_t untilNs) {
    SpeakerRenderer renderer;
    std::vector<double> edges;
    renderer.logEdges(&edges);
    for (const auto& e : events) renderer.addEvent(e);
    std::vector<int16_t> out;
    renderer.renderUntil(untilNs, out);
    return edges;
}

// Seconds of a number of timer counts.
double counts(double n) {
    return n / 1193182.0;
}

TEST(SpeakerRenderer, ChangesTakeEffectAsTheTimerTakesThem) {
    constexpr int64_t kUs = 1000;
    constexpr auto kNext = SpeakerLoad::NextHalfCycle;
    constexpr auto kHeld = SpeakerLoad::Held;
    struct Case {
        const char* what;
        std::vector<SpeakerEvent> events;
        std::vector<double> edges;  // the first ones, in seconds
    };
    const Case cases[] = {
        {"50 Hz, then 25 Hz written at 1 ms: the half-cycle under way ends at 10 ms",
         {{0, 23864, true}, {1 * kMs, 47727, true, kNext}},
         {counts(11932), counts(11932 + 23863), counts(11932 + 23863 + 23864)}},
        {"divisor 70, then 9108 written 15 us later: one short half, then 3.8 ms",
         {{0, 70, true}, {15 * kUs, 9108, true, kNext}},
         {counts(35), counts(35 + 4554), counts(35 + 4554 + 4554)}},
        {"the same after a control word: no edge while it waits, a fresh cycle from 15 us",
         {{0, 70, true}, {5 * kUs, 70, true, kHeld}, {15 * kUs, 9108, true}},
         {15e-6 + counts(4554), 15e-6 + counts(9108)}},
        {"an odd count's high half is one count longer",
         {{0, 2711, true}},
         {counts(1356), counts(2711), counts(2711 + 1356), counts(2 * 2711)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> edges = edgesOf(c.events, 100 * kMs);
        ASSERT_GE(edges.size(), c.edges.size());
        for (size_t i = 0; i < c.edges.size(); ++i)
            EXPECT_NEAR(edges[i], c.edges[i], 1e-9) << "edge " << i;
    }
    // A control word holds the output high: silence (once the cone settles) until the count.
    auto s = render({{0, 2711, true}, {100 * kMs, 2711, true, kHeld}}, kSecond);
    EXPECT_GT(peak(s, 0, 4410), 0);
    EXPECT_EQ(peak(s, 4410 + 2205, s.size()), 0);
}

TEST(SpeakerRenderer, EdgesAreBandLimited) {
    // 2998 Hz: its 15th harmonic (44970 Hz) would fold back to 870 Hz in a naive square.
    const uint32_t d = 398;
    const double f = 1193182.0 / d;
    auto s = render({{0, d, true}}, kSecond);
    const double fundamental = powerAt(s, f, 44100);
    const double alias = powerAt(s, 15 * f - 44100, 44100);
    EXPECT_LT(alias, fundamental * 1e-4);

    // A count too short to carry (far above hearing) leaves the cone at its average.
    s = render({{0, 2, true}}, kSecond);
    EXPECT_EQ(peak(s, 2205, s.size()), 0);
}

TEST(SpeakerRenderer, RenderingInPiecesGivesTheSameSamples) {
    // A sweep with gaps, played as a host sees it: changes added as emulated time passes
    // them and samples taken every 2 ms, against everything at once.
    std::vector<SpeakerEvent> events;
    int64_t t = 0;
    for (int i = 0; i < 400; ++i) {
        t += 1'234'567 + (i % 7) * 313'131;
        events.push_back({t, static_cast<uint32_t>(600 + i * 37), i % 9 != 8});
    }
    const int64_t end = t + 100 * kMs;
    auto whole = render(events, end);

    SpeakerRenderer renderer;
    std::vector<int16_t> pieces;
    size_t next = 0;
    for (int64_t now = 0; now < end + 2 * kMs; now += 2 * kMs) {
        while (next < events.size() && events[next].timeNs <= now)
            renderer.addEvent(events[next++]);
        renderer.renderUntil(std::min(now, end), pieces);
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(render(events, end), whole);
    EXPECT_GT(peak(whole, 0, whole.size()), 0);
}

TEST(SpeakerRenderer, AChangeThatComesLateStartsAtTheNextSample) {
    SpeakerRenderer renderer;
    std::vector<int16_t> out;
    renderer.renderUntil(100 * kMs, out);
    renderer.addEvent({50 * kMs, divisorFor(440), true});
    renderer.renderUntil(200 * kMs, out);
    ASSERT_EQ(out.size(), 8820u);
    EXPECT_EQ(peak(out, 0, 4410), 0);
    EXPECT_GT(peak(out, 4410, 8820), 0);
    EXPECT_NEAR(zeroCrossings(out, 4410, 8820), 88, 2);
}

}  // namespace
}  // namespace zk
