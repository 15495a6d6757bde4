// Mission recordings (--replay): the first byte picks the mission, the rest is the
// recording. Any bytes are refused with a message naming the recording, or fly the
// mission frame by frame to its end or the recording's, on the game's own data as the
// build made it; no target is counted twice.

#include <array>
#include <memory>
#include <span>

#include "fuzz/fuzz_support.h"
#include "kit/taps/mission_recording.h"
#include "tools/autopilot/mission_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    using autopilot::MissionRunner;
    if (size < 1) return 0;
    const auto mission = static_cast<uint8_t>(data[0] % 10 + 1);
    std::string error;
    const auto recording =
        parseMissionRecording(std::span<const uint8_t>(data + 1, size - 1), "m.rec", &error);
    if (!recording) {
        fuzz::require(error.rfind("m.rec: ", 0) == 0);
        return 0;
    }

    // One game per mission, set back to the mission's start for every recording.
    static std::array<std::unique_ptr<MissionRunner>, 11> runners;
    static std::array<autopilot::PlayState, 11> starts;
    auto& runner = runners[mission];
    if (!runner) {
        runner =
            std::make_unique<MissionRunner>(ZANDORK_FUZZ_DATA, mission, autopilot::FrameKind::Play);
        starts[mission] = runner->save();
    }
    runner->load(starts[mission]);
    const uint16_t targets = runner->game().counters.targetsLeft;
    for (uint8_t control : *recording) {
        runner->step(control);
        fuzz::require(runner->game().counters.targetsLeft <= targets);
        if (runner->over()) break;
    }
    return 0;
}
