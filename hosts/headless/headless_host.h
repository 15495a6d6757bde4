#pragma once
// The game without a window or a sound card: emulated time only, keys from a script,
// screenshots, the speaker to WAV and the state of every frame to a JSON-lines trace.
// Tests, benchmarks and bug reports run the game this way.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "game/state/game.h"
#include "hosts/headless/headless_options.h"
#include "kit/audio/speaker_renderer.h"
#include "kit/input/key_script.h"
#include "kit/run/end_signals.h"
#include "kit/run/pacing.h"
#include "machine/host.h"
#include "machine/pit.h"

namespace zk {

struct Game;

// Ends a run from inside a host callback, unwinding through the game.
struct HeadlessStop {
    int exitCode = 0;
    std::string message;  // for standard error; empty when the stop is the plan (--flips)
};

inline constexpr int64_t kRunawayNs = 60'000'000'000;
inline constexpr int kWavSampleRate = 44100;

class HeadlessHost final : public Host, public GameObserver {
  public:
    HeadlessHost(HeadlessOptions options, std::vector<ScriptEvent> script);

    // Opens the trace and reads the recording to replay; false with error set when one
    // cannot be opened.
    bool open(std::string* error);
    // What the machine must hold before the game starts: the set-up of --mission.
    void prepare(Machine& machine) const;
    // The game, while it exists; traces read its state, and the host watches its frames
    // of play for --demo-out.
    void attachGame(Game* game);

    void onMissionStart(const Game& game) override;
    void onPlayFrame(const Game& game, uint8_t control) override;
    void onMissionEnd(const Game& game) override;

    void onRefresh(Machine& machine) override;
    void onFlip(Machine& machine, uint16_t start) override;
    void poll(Machine& machine) override;

    // Takes the last speaker changes, writes the WAV and closes the trace. Reports
    // screenshots never taken on standard error. False with error set when an output
    // cannot be written.
    bool finish(Machine& machine, std::string* error);

    int flips() const { return flipCount_; }
    // How many flip times are held: a few however long the run (for a test).
    size_t keptFlipTimes() const { return flipTimes_.size(); }
    // How a replayed mission ended: its last trace line ({"replay":"won",...}), once it has.
    const std::string& replayOutcome() const { return replayOutcome_; }

  private:
    void drainSpeaker(Machine& machine);
    void deliverDueKeys(Machine& machine);
    bool keyChangePending() const;
    int64_t flipTime(int flip) const;
    void writeTraceLine(Machine& machine);
    void takeScreenshots(Machine& machine);
    bool writeDemo(std::string* error);
    void endReplay(const Game& game, bool won, const std::string& why);
    void holdUntilEndSignal();

    HeadlessOptions options_;
    std::vector<ScriptEvent> script_;
    size_t nextEvent_ = 0;
    std::vector<KeyCode> held_;
    // Flip n happened at flipTimes_[n - firstKeptFlip_]; the last flip's is always kept.
    std::deque<int64_t> flipTimes_{0};
    int firstKeptFlip_ = 0;
    int flipCount_ = 0;
    int64_t lastKeyChangeNs_ = 0;
    bool stopAfterShots_ = false;
    bool holdScreenShown_ = false;  // the last flip showed a page of --hold's screen
    Game* game_ = nullptr;

    OutputFile trace_;
    std::vector<SpeakerEvent> speakerSinceFlip_;
    SpeakerEvent lastTraced_{};
    PaceReport paceReport_;
    std::unique_ptr<SpeakerRenderer> renderer_;
    std::vector<int16_t> samples_;

    // --demo-out: idle until the first mission is played, then recording, then done.
    enum class DemoState { Waiting, Recording, Done };
    DemoState demoState_ = DemoState::Waiting;
    std::vector<uint8_t> demo_;
    int demoFrames_ = 0;

    // --replay: the recording, and the frame of play it has reached.
    std::vector<uint8_t> replay_;
    size_t replayFrame_ = 0;
    std::string replayOutcome_;
};

}  // namespace zk
