/*
 * Writes the displayed picture to files at refreshes, for requests tied to a time or to a flip.
 * Requests leave their list once tried, so what remains at the end is what the run never reached.
 * The flip limit works with this: it asks whether a shot is due at the last flip and, if so, puts
 * off the stop until a refresh.
 */
#include "kit/taps/screenshot_tap.h"

#include <algorithm>

#include "files/printable.h"
#include "kit/run/runner.h"

namespace zk {

namespace {

RgbImage displayedPicture(Machine& machine) {
    RgbImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(320 * 200);
    machine.vga.renderDisplayed(image.pixels.data());
    return image;
}

std::string shownName(const std::string& path) {
    return text::printable(path, text::kShownNameBytes);
}

}  // namespace

ScreenshotTap::ScreenshotTap(std::vector<ScreenshotRequest> afterFlips,
                             std::vector<ScreenshotRequest> timed, ShotWriter write)
    : afterFlips_(std::move(afterFlips)), timed_(std::move(timed)), write_(std::move(write)) {
    // onRefresh takes due shots from the front of the list, so it must be in flip order; requests
    // for the same flip keep the order they were given in.
    std::stable_sort(
        afterFlips_.begin(), afterFlips_.end(),
        [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.flip < b.flip; });
}

bool ScreenshotTap::dueAt(int flip) const {
    return std::any_of(afterFlips_.begin(), afterFlips_.end(),
                       [&](const ScreenshotRequest& s) { return s.flip == flip; });
}

void ScreenshotTap::onRefresh(Runner& runner) {
    Machine& machine = runner.machine();
    for (auto it = timed_.begin(); it != timed_.end();) {
        // For a timed shot the flip field holds milliseconds: 1500 is due at the first refresh
        // from 1,500,000,000 ns on.
        if (machine.now() < static_cast<int64_t>(it->flip) * 1'000'000) {
            ++it;
            continue;
        }
        std::string error;
        const bool written = write_(it->path, displayedPicture(machine), &error);
        // Taken either way: a shot that failed has had its message.
        it = timed_.erase(it);
        if (!written) throw RunStop{1, error};
    }
    // With shots for flips 3, 5 and 9 and the run at flip 5, this takes 3 and 5 and leaves 9; both
    // get the same picture.
    auto end = std::find_if(afterFlips_.begin(), afterFlips_.end(),
                            [&](const ScreenshotRequest& s) { return s.flip > runner.flips(); });
    if (end == afterFlips_.begin()) return;
    const RgbImage image = displayedPicture(machine);
    std::string error;
    for (auto it = afterFlips_.begin(); it != end && error.empty(); ++it)
        write_(it->path, image, &error);
    // Taken either way: a shot that failed has had its message, and the rest of this
    // flip's are not reported again as never shown.
    afterFlips_.erase(afterFlips_.begin(), end);
    if (!error.empty()) throw RunStop{1, error};
}

bool ScreenshotTap::finish(Runner& runner, std::string*) {
    for (const ScreenshotRequest& shot : timed_)
        runner.say(shownName(shot.path) + ": not written; the run ended before " +
                   std::to_string(shot.flip) + " ms");
    for (const ScreenshotRequest& shot : afterFlips_)
        runner.say(shownName(shot.path) + ": not written; the run ended at flip " +
                   std::to_string(runner.flips()) + ", before flip " + std::to_string(shot.flip) +
                   " was shown");
    return true;
}

void FlipLimitTap::onFlip(Runner& runner) {
    if (runner.flips() < lastFlip_) return;
    // A screenshot of this very flip needs the refresh that shows it.
    if (!shots_ || !shots_->dueAt(runner.flips())) throw RunStop{0, ""};
    stopAfterShots_ = true;
}

// The screenshot tap's onRefresh has to run before this one, or the stop comes with the last shot
// unwritten.
void FlipLimitTap::onRefresh(Runner&) {
    if (stopAfterShots_) throw RunStop{0, ""};
}

}  // namespace zk
