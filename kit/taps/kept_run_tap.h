#pragma once
// Keeps the flight of every best time: when a mission is won in fewer time points than
// the best the game holds for it (a new best, by the game's own rule), its run goes
// beside "best" (kit/runs/run_store.h). A game that keeps no best times (its "best"
// could not be read) keeps no runs either.

#include <cstdint>
#include <functional>

#include "kit/run/tap.h"
#include "kit/runs/run_capture.h"

namespace zk {

class KeptRunTap final : public Tap {
  public:
    // kept: told of each run put in place, for a host that keeps runs elsewhere too.
    explicit KeptRunTap(std::function<void(const Run&)> kept = {});

    void onMissionStart(Runner& runner) override;
    void onPlayFrame(Runner& runner, uint8_t control) override;
    void onMissionEnd(Runner& runner) override;

  private:
    std::function<void(const Run&)> kept_;
    RunCapture capture_;
};

}  // namespace zk
