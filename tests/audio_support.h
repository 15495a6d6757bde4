#pragma once
// Sound as a test hears it: the samples of a WAV file, and the pitch of a stretch of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "test_support.h"

namespace zk::test {

inline std::vector<int16_t> readWavSamples(const std::filesystem::path& path, int& rate) {
    std::vector<uint8_t> bytes = readFile(path);
    EXPECT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24;
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// The pitch of a stretch of sound from its rising zero crossings.
inline double pitchOf(const std::vector<int16_t>& s, int rate, double fromSec, double toSec) {
    auto from = static_cast<size_t>(fromSec * rate), to = static_cast<size_t>(toSec * rate);
    std::vector<double> rises;
    for (size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double frac = -s[i - 1] / static_cast<double>(s[i] - s[i - 1]);
            rises.push_back(static_cast<double>(i - 1) + frac);
        }
    }
    if (rises.size() < 3) return 0.0;
    return rate * static_cast<double>(rises.size() - 1) / (rises.back() - rises.front());
}

}  // namespace zk::test
