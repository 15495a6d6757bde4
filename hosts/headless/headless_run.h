#pragma once
// The headless runner's taps, as its command line asks for them: keys from a script, a
// replayed mission, the trace, the WAV, screenshots, the end after a flip, --demo-out,
// --hold and the pace report. No window, no sound card, no real time.

#include <memory>
#include <vector>

#include "hosts/headless/headless_options.h"
#include "kit/input/key_script.h"
#include "kit/run/runner.h"
#include "kit/taps/key_script_tap.h"
#include "kit/taps/replay_tap.h"

namespace zk {

class HeadlessRun {
  public:
    HeadlessRun(const HeadlessOptions& options, std::vector<ScriptEvent> script);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // Adds the taps to the runner, in the order their work must be done in.
    void addTo(Runner& runner);

    const KeyScriptTap& keys() const { return *keys_; }
    // A replayed mission's last trace line ({"replay":"won",...}); empty without one.
    std::string replayOutcome() const;

  private:
    std::vector<std::unique_ptr<Tap>> taps_;
    KeyScriptTap* keys_ = nullptr;
    ReplayTap* replay_ = nullptr;
};

// What the machine of a headless run is: the adapter, the data, the pace.
MachineConfig headlessMachine(const HeadlessOptions& options);

}  // namespace zk
