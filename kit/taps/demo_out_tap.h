#pragma once
// --demo-out: the first mission played, one ControlByte a frame, in the format of the
// "demo" file.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/run/tap.h"

namespace zk {

class DemoOutTap final : public Tap {
  public:
    explicit DemoOutTap(std::string path);

    bool open(std::string* error) override;
    void onMissionStart(Runner& runner) override;
    void onPlayFrame(Runner& runner, uint8_t control) override;
    void onMissionEnd(Runner& runner) override;
    bool finish(Runner& runner, std::string* error) override;

  private:
    // Idle until the first mission is played, then recording, then done.
    enum class State { Waiting, Recording, Done };
    std::string path_;
    State state_ = State::Waiting;
    std::vector<uint8_t> demo_;
    int frames_ = 0;
};

}  // namespace zk
