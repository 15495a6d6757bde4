#pragma once
// Screenshots of the displayed picture: after given flips (as the first refresh after
// the flip shows it), or at given moments of emulated time for screens that wait without
// flipping; and the end of a run after a given flip (--flips), once its shots are taken.

#include <functional>
#include <string>
#include <vector>

#include "kit/picture/rgb_image.h"
#include "kit/run/tap.h"

namespace zk {

struct ScreenshotRequest {
    int flip = 0;  // the flip after which it is taken; for timed shots, milliseconds
    std::string path;
};

// Writes a screenshot (the native runner: PNG); false with error set.
using ShotWriter =
    std::function<bool(const std::string& path, const RgbImage& image, std::string* error)>;

class ScreenshotTap final : public Tap {
  public:
    ScreenshotTap(std::vector<ScreenshotRequest> afterFlips, std::vector<ScreenshotRequest> timed,
                  ShotWriter write);

    void onRefresh(Runner& runner) override;
    // Says which shots were never taken.
    bool finish(Runner& runner, std::string* error) override;

    // Whether a shot waits for the picture of this flip.
    bool dueAt(int flip) const;

  private:
    std::vector<ScreenshotRequest> afterFlips_;  // sorted by flip; taken ones are removed
    std::vector<ScreenshotRequest> timed_;
    ShotWriter write_;
};

// Ends the run after its flip, or after the refresh that shows it when a screenshot
// waits for that (shots, when given, is called before this tap).
class FlipLimitTap final : public Tap {
  public:
    FlipLimitTap(int lastFlip, const ScreenshotTap* shots) : lastFlip_(lastFlip), shots_(shots) {}
    void onFlip(Runner& runner) override;
    void onRefresh(Runner& runner) override;

  private:
    int lastFlip_;
    const ScreenshotTap* shots_;
    bool stopAfterShots_ = false;
};

}  // namespace zk
