#pragma once
// How a host paces the game on a display: the whole number of refreshes each page is
// shown for, and a record of how long each page really was shown.

#include <cstdint>
#include <map>
#include <string>

#include "machine/machine.h"

namespace zk {

// The play rate every pace aims for: two refreshes of the 70 Hz VGA.
inline constexpr double kTargetFps = 35.0;

// The whole number of refreshes per page whose rate comes nearest the target on a
// display of refreshHz; of two equally near, the faster. At least 1.
int refreshesPerFrame(double refreshHz, double targetFps = kTargetFps);

// Sets the pace of play for a rate in flips per second: the default 35 is shown for
// whole refreshes of the modelled display (two of the VGA's 70.09 Hz, two of the EGA's
// 59.92 Hz), any other rate is a time between flips, 0 unpaced.
void paceMachine(MachineConfig& config, int fps);

// One line for standard error: the pace in use, e.g. "2 refreshes of 60.00 Hz: 30.00 fps".
std::string describePace(int refreshes, double refreshHz);

// Paces the machine by whole refreshes of a display of refreshHz (vsync holds each
// picture to them) and says so ("pace: 2 refreshes of 60.00 Hz: 30.00 fps, locked to
// the display"); with the rate unknown (0), the pace stays and that is said.
std::string lockToDisplay(Machine& machine, double refreshHz);
// The pace the machine keeps, as lockToDisplay or the settings set it ("pace: 35 fps").
std::string describeMachinePace(const Machine& machine, int fps);

// How long each page was shown, collected at every refresh of a display. A page
// replaced before a retrace took it was never shown and counts as 0 refreshes.
class PaceReport {
  public:
    // A retrace at nowNs; flipsShown counts the pages the display has taken so far.
    void onRefresh(int64_t nowNs, uint64_t flipsShown);
    // The histogram of whole pages so far (the page still shown is left out).
    const std::map<int, uint64_t>& refreshCounts() const { return counts_; }
    uint64_t pages() const;
    // A few lines: per count of refreshes, the pages, their share and their length in
    // milliseconds on a display whose refresh takes refreshNs.
    std::string text(int64_t refreshNs) const;

  private:
    std::map<int, uint64_t> counts_;
    uint64_t lastFlips_ = 0;
    int refreshesOfPage_ = 0;
    bool started_ = false;
};

}  // namespace zk
