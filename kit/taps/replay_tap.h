#pragma once
// A mission recording replayed: the game starts on the recorded mission alone, frame k
// of play reads byte k of the recording, and the run ends with the mission, saying on
// standard output (and in the trace) how it ended: {"replay":"won",...}.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/run/tap.h"

namespace zk {

class TraceTap;

class ReplayTap final : public Tap {
  public:
    // trace: where the outcome goes too (may be null).
    ReplayTap(std::string path, TraceTap* trace);

    bool open(std::string* error) override;
    void onPoll(Runner& runner) override;
    void onFlip(Runner& runner) override;
    void onMissionStart(Runner& runner) override;
    void onPlayFrame(Runner& runner, uint8_t control) override;
    void onMissionEnd(Runner& runner) override;

    // The last line of the run ({"replay":"won",...}), once the mission has ended.
    const std::string& outcome() const { return outcome_; }

  private:
    [[noreturn]] void end(Runner& runner, bool won, const std::string& why);

    std::string path_;
    TraceTap* trace_;
    std::vector<uint8_t> recording_;
    size_t frame_ = 0;
    std::string outcome_;
};

// A game of one mission alone: "cfg" in memory names it as the first and the last.
class OneMissionTap final : public Tap {
  public:
    explicit OneMissionTap(int mission) : mission_(mission) {}
    void prepare(Machine& machine) override;

  private:
    int mission_;
};

}  // namespace zk
