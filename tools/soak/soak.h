#pragma once
// The soak: the game left running for a long stretch of emulated time, as a player
// would leave it. First the attract mode with no key pressed (title, demo, title, ...),
// then whole games flown by the autopilot one after the other: every mission searched
// from the state the game under way has reached, its course then fed to the live game
// frame by frame. Along the way the process's resident memory is sampled and the live
// game is held to what the search foresaw: a mission that ends otherwise, a game that
// stops by itself or memory that keeps growing is a finding.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/autopilot/planner.h"

namespace zk::soak {

struct SoakOptions {
    std::filesystem::path dataDir = ".";
    int64_t totalMs = 60 * 60'000;    // emulated time of the whole soak
    int64_t attractMs = 10 * 60'000;  // of which the attract mode comes first
    int64_t sampleEveryMs = 60'000;   // how often the memory is sampled
    autopilot::SearchOptions search;  // how hard the autopilot looks ahead
    // Growth of the peak resident size allowed from the end of the first mission flown
    // to the end of the soak; more is a finding.
    int64_t allowedGrowthKb = 4096;
};

// What was seen up to one moment of emulated time.
struct SoakSample {
    int64_t ms = 0;
    std::string screen;
    uint64_t flips = 0;
    int demos = 0;  // attract-mode demos begun
    int games = 0;  // games begun from the title
    int missionsWon = 0;
    int missionsLost = 0;
    int64_t residentKb = 0;      // resident size now
    int64_t peakResidentKb = 0;  // the largest resident size so far
    double hostSeconds = 0;      // wall-clock time since the soak began
};

struct SoakReport {
    std::vector<SoakSample> samples;  // one per sampleEveryMs, and one at the end
    std::vector<std::string> findings;
    int exitCode = 0;  // the game's own, once it was asked to end
    // The peak resident size when the first mission flown had ended; 0 when none did.
    int64_t warmPeakKb = 0;
    bool passed() const { return findings.empty(); }
};

// Runs the soak. `progress` (may be empty) hears each sample as it is taken. Throws
// std::runtime_error naming the file when the game's data cannot be read.
SoakReport runSoak(const SoakOptions& options,
                   const std::function<void(const SoakSample&)>& progress = {});

// One line for a table of samples, and its heading.
std::string sampleHeading();
std::string describeSample(const SoakSample& s);

// The resident size of this process and its peak so far, in kB, as the kernel counts
// them; 0 where it does not say.
struct ResidentSize {
    int64_t nowKb = 0;
    int64_t peakKb = 0;
};
ResidentSize residentSize();

}  // namespace zk::soak
