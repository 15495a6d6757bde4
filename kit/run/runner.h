#pragma once
// One run of the game, the same for every host: the machine, the program on it from its
// command line to its exit code, and the taps that watch it, feed it and keep what it
// writes. A host builds a runner, adds the taps it wants (its port's among them), runs
// it and finishes it; it never reaches into the machine's callbacks or the game itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/program.h"  // kForcedEndExitCode: a run the game did not end when asked
#include "kit/input/key_recording.h"
#include "kit/run/tap.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace zk {

class Runner final : public Host {
  public:
    explicit Runner(const MachineConfig& config);
    ~Runner() override;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    // The game while the program runs; null before and after.
    Game* game() const { return game_; }
    // Page flips so far.
    int flips() const { return clock_.flips(); }
    // At a poll: the moment a key change made now is replayed at, or nothing when no
    // moment a key script can name falls between the previous poll and this one.
    std::optional<ScriptMoment> moment() const { return moment_; }
    // The program's exit code, once run() has returned.
    int exitCode() const { return exitCode_; }

    // Taps are called in the order they are added; the runner does not own them.
    void add(Tap& tap) { taps_.push_back(&tap); }
    // The sound setting the game starts with (a host may keep the player's last choice).
    void setStartSound(uint8_t setting) { startSound_ = setting; }
    // Where the taps' messages go (one message a call, no newline at its end).
    void setSay(std::function<void(const std::string&)> say) { say_ = std::move(say); }
    void say(const std::string& message) const;

    // Opens every tap and prepares the machine; false with error at the first that
    // cannot be opened.
    bool open(std::string* error);
    // Runs the program to its end. A tap's RunStop ends it too: its message is said, and
    // its code returned.
    int run(const std::vector<std::string>& args);
    // Tells the game's program, from a tap, that the key set changed at this poll's
    // moment (for the taps that record keys).
    void keysDelivered(ScriptMoment moment, const std::vector<uint16_t>& held);
    // The run ends the game from outside at this poll: the taps hear it first.
    void endAsked(ScriptMoment moment, EndKind kind);
    // Finishes every tap; the messages of those that failed are said. False when any did.
    bool finish();

    // The machine's side.
    void onRefresh(Machine&) override;
    void onFlip(Machine&, uint16_t start) override;
    void poll(Machine&) override;

  private:
    class Watcher;
    void passSpeaker();

    Machine machine_;
    std::unique_ptr<Watcher> watcher_;
    std::vector<Tap*> taps_;
    Game* game_ = nullptr;
    ReplayClock clock_;
    std::optional<ScriptMoment> moment_;
    uint8_t startSound_ = 1;
    int exitCode_ = 0;
    std::function<void(const std::string&)> say_;
};

}  // namespace zk
