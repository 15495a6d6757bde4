/*
 * Feeds the report the time and latched flip count at each refresh, and says its text without the
 * last newline at the end.
 */
#include "kit/taps/pace_report_tap.h"

#include "kit/run/runner.h"

namespace zk {

void PaceReportTap::onRefresh(Runner& runner) {
    report_.onRefresh(runner.machine().now(), runner.machine().flipsLatched());
}

bool PaceReportTap::finish(Runner& runner, std::string*) {
    std::string text = report_.text(runner.machine().vga.refreshPeriodNs());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    runner.say(text);
    return true;
}

}  // namespace zk
