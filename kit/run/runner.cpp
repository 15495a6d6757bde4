/*
 * Runs the program on the machine and passes what happens to the taps in the order they were
 * added. Machine events arrive through the host callbacks, the game's own events through Watcher,
 * which is hooked up when the game is created. The expected order is add, open, run, finish.
 * Speaker changes collect in the machine's log and are handed over before the taps hear of a poll
 * or flip, with the remainder passed on in finish.
 */
#include "kit/run/runner.h"

#include <iostream>

#include "game/flow/program.h"
#include "game/state/game.h"
#include "kit/run/end_signals.h"

namespace zk {

// The game's frames of play, handed to the taps.
class Runner::Watcher final : public GameObserver {
  public:
    explicit Watcher(Runner& runner) : runner_(runner) {}
    void onMissionStart(const Game&) override {
        for (Tap* tap : runner_.taps_) tap->onMissionStart(runner_);
    }
    void onPlayFrame(const Game&, uint8_t control) override {
        for (Tap* tap : runner_.taps_) tap->onPlayFrame(runner_, control);
    }
    void onMissionEnd(const Game&) override {
        for (Tap* tap : runner_.taps_) tap->onMissionEnd(runner_);
    }

  private:
    Runner& runner_;
};

Runner::Runner(const MachineConfig& config)
    : machine_(config), watcher_(std::make_unique<Watcher>(*this)) {
    // A signal while the game waits for another's lock on "best" gives the wait up.
    machine_.dos.stopWaiting = endSignalPending;
}

// An exception other than RunStop leaves run() with this host still attached, so it is detached
// here as well.
Runner::~Runner() {
    machine_.attachHost(nullptr);
}

void Runner::say(const std::string& message) const {
    if (say_)
        say_(message);
    else
        std::cerr << message << "\n";
}

// Two passes, so that no tap touches the machine unless all of them opened. Taps opened before a
// failing one are not closed here.
bool Runner::open(std::string* error) {
    for (Tap* tap : taps_)
        if (!tap->open(error)) return false;
    for (Tap* tap : taps_) tap->prepare(machine_);
    return true;
}

int Runner::run(const std::vector<std::string>& args) {
    machine_.attachHost(this);
    try {
        exitCode_ = runProgram(machine_, args, [this](Game& game) {
            game_ = &game;
            game.startSoundSetting = startSound_;
            // Set before the taps are told, so the observer is in place when they first see the
            // game.
            game.observer = watcher_.get();
            for (Tap* tap : taps_) tap->onGameCreated(*this, game);
        });
    } catch (const RunStop& stop) {
        if (!stop.message.empty()) say(stop.message);
        exitCode_ = stop.exitCode;
    }
    game_ = nullptr;  // the game is gone; only what the taps kept remains
    machine_.attachHost(nullptr);
    return exitCode_;
}

// The tap that reports the change is among those called, so it hears its own report.
void Runner::keysDelivered(ScriptMoment moment, const std::vector<uint16_t>& held) {
    for (Tap* tap : taps_) tap->onKeysDelivered(moment, held);
}

// This only passes the news on; ending the game is left to the caller.
void Runner::endAsked(ScriptMoment moment, EndKind kind) {
    for (Tap* tap : taps_) tap->onEndAsked(moment, kind);
}

// One failure does not stop the loop, so the remaining taps still get to put their output in
// place.
bool Runner::finish() {
    passSpeaker();
    bool ok = true;
    for (Tap* tap : taps_) {
        std::string error;
        if (!tap->finish(*this, &error)) {
            ok = false;
            if (!error.empty()) say(error);
        }
    }
    return ok;
}

// The log is cleared once the taps have had it, so each must copy whatever it wants to keep beyond
// the call.
void Runner::passSpeaker() {
    std::vector<SpeakerEvent>& log = machine_.pit.speakerLog();
    if (log.empty()) return;
    for (Tap* tap : taps_) tap->onSpeaker(log);
    log.clear();
}

void Runner::onRefresh(Machine&) {
    for (Tap* tap : taps_) tap->onRefresh(*this);
}

void Runner::onFlip(Machine&, uint16_t /*start*/) {
    // Counted first, so flips() already includes this flip when the taps ask.
    clock_.onFlip(machine_.now());
    passSpeaker();
    for (Tap* tap : taps_) tap->onFlip(*this);
}

void Runner::poll(Machine&) {
    // Every poll asks the clock, so that it always knows the previous poll.
    moment_ = clock_.atPoll(machine_.now());
    passSpeaker();
    for (Tap* tap : taps_) tap->onPoll(*this);
}

}  // namespace zk
