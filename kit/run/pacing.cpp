/*
 * Chooses how many whole display refreshes a page should stay up, applies that pace to a machine's
 * configuration or to a machine already built, and puts the result in words. Separately,
 * PaceReport takes one call per retrace and tallies how many refreshes each page lasted; its page
 * total and printed table are both read from that tally.
 */
#include "kit/run/pacing.h"

#include <cmath>
#include <cstdio>

#include "machine/costs.h"

namespace zk {

int refreshesPerFrame(double refreshHz, double targetFps) {
    // Written as negated tests so that a NaN rate also ends here with 1.
    if (!(refreshHz > 0) || !(targetFps > 0)) return 1;
    int best = 1;
    double bestMiss = std::fabs(refreshHz - targetFps);
    // The rate falls as n grows, so the search stops once it drops under a quarter of the target.
    // At 60 Hz against 35 the misses are 25 for one refresh, 5 for two and 15 for three, so two
    // wins.
    for (int n = 2; refreshHz / n >= targetFps / 4; ++n) {
        const double miss = std::fabs(refreshHz / n - targetFps);
        if (miss < bestMiss) {  // a tie keeps the fewer refreshes: the faster pace
            best = n;
            bestMiss = miss;
        }
    }
    return best;
}

void paceMachine(MachineConfig& config, int fps) {
    config.flipIntervalNs = fps > 0 ? 1'000'000'000 / fps : 0;
    config.refreshesPerFlip = 0;
    // The interval set above (28,571,428 ns for 35) stays in place beside the refresh count.
    if (fps == static_cast<int>(kTargetFps)) {
        const int64_t refreshNs = config.ega ? costs::kEgaRefreshNs : costs::kVgaRefreshNs;
        config.refreshesPerFlip = refreshesPerFrame(1e9 / static_cast<double>(refreshNs));
    }
}

std::string describePace(int refreshes, double refreshHz) {
    char line[96];
    std::snprintf(line, sizeof line, "%d refresh%s of %.2f Hz: %.2f fps", refreshes,
                  refreshes == 1 ? "" : "es", refreshHz, refreshHz / refreshes);
    return line;
}

void PaceReport::onRefresh(int64_t /*nowNs*/, uint64_t flipsShown) {
    if (!started_) {
        // Counting starts with the first page the display takes.
        if (flipsShown == 0) return;
        started_ = true;
        lastFlips_ = flipsShown;
        refreshesOfPage_ = 0;
    }
    if (flipsShown != lastFlips_) {
        ++counts_[refreshesOfPage_];
        // Pages written and replaced between two retraces were never on the screen.
        if (flipsShown - lastFlips_ > 1) counts_[0] += flipsShown - lastFlips_ - 1;
        lastFlips_ = flipsShown;
        refreshesOfPage_ = 0;
    }
    // Counted after the page change, because this retrace belongs to the new page. Flip counts of
    // 1, 1 and 2 on three retraces file the first page under two refreshes and leave the second at
    // one so far.
    ++refreshesOfPage_;
}

uint64_t PaceReport::pages() const {
    uint64_t n = 0;
    for (const auto& [refreshes, count] : counts_) n += count;
    return n;
}

std::string lockToDisplay(Machine& machine, double refreshHz) {
    if (refreshHz <= 0) return "the display's refresh rate is unknown";
    const int n = refreshesPerFrame(refreshHz);
    // At 60 Hz n is 2, which gives 33,333,333 ns.
    machine.setFlipInterval(std::llround(n * 1e9 / refreshHz));
    return "pace: " + describePace(n, refreshHz) + ", locked to the display";
}

std::string describeMachinePace(const Machine& machine, int fps) {
    const double modelledHz = 1e9 / static_cast<double>(machine.vga.refreshPeriodNs());
    // Tested before the interval, since paceMachine sets both at the default rate.
    if (machine.refreshesPerFlip() > 0)
        return "pace: " + describePace(machine.refreshesPerFlip(), modelledHz) +
               " of the modelled display";
    if (machine.flipIntervalNs() > 0) return "pace: " + std::to_string(fps) + " fps";
    return "pace: unpaced";
}

std::string PaceReport::text(int64_t refreshNs) const {
    std::string out = "pace report: " + std::to_string(pages()) + " pages shown\n";
    const double total = static_cast<double>(pages());
    // The map is ordered by refresh count, so pages that were never shown come first.
    for (const auto& [refreshes, count] : counts_) {
        char line[128];
        std::snprintf(line, sizeof line, "  %2d refresh%s %8.3f ms  %8llu pages  %6.2f%%\n",
                      refreshes, refreshes == 1 ? "  " : "es",
                      static_cast<double>(refreshes) * static_cast<double>(refreshNs) / 1e6,
                      static_cast<unsigned long long>(count),
                      total > 0 ? 100.0 * static_cast<double>(count) / total : 0.0);
        out += line;
    }
    return out;
}

}  // namespace zk
