#pragma once
// A tap: one job a run does besides playing the game (a trace, a replay, screenshots,
// a recording, the sound out, real time kept). The runner calls every tap it was given,
// in the order given, at each moment of the machine and the game; a tap may end the run
// by throwing RunStop, EndRequest or ProgramExit from any of them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/input/key_recording.h"
#include "machine/pit.h"

namespace zk {

class Machine;
class Runner;
struct Game;

// Ends a run from inside a tap, unwinding through the game (which gives the machine
// back on the way): the exit code, and a line for the player (empty when the stop is
// the plan, as after --flips).
struct RunStop {
    int exitCode = 0;
    std::string message;
};

class Tap {
  public:
    virtual ~Tap() = default;
    // Before the game starts: outputs opened, inputs read. False with error naming the
    // file and the fault.
    virtual bool open(std::string* /*error*/) { return true; }
    // What the machine must hold before the game starts (a replayed mission's "cfg").
    virtual void prepare(Machine&) {}
    // The game exists (before start-up runs); it is gone once run() has returned.
    virtual void onGameCreated(Runner&, Game&) {}

    // The speaker changes since the last call, before each poll and flip and at the end.
    virtual void onSpeaker(std::span<const SpeakerEvent>) {}
    // Every few emulated milliseconds.
    virtual void onPoll(Runner&) {}
    // The program wrote a new display start (a page flip); runner.flips() counts it.
    virtual void onFlip(Runner&) {}
    // The start of each vertical retrace: the displayed page is complete.
    virtual void onRefresh(Runner&) {}

    // The frames of play: a mission starts after its banner, each frame once the player
    // has read its ControlByte (control), the frame loop ends.
    virtual void onMissionStart(Runner&) {}
    virtual void onPlayFrame(Runner&, uint8_t /*control*/) {}
    virtual void onMissionEnd(Runner&) {}

    // The game was told these keys are held from now on (sorted), at a poll a key
    // script can name.
    virtual void onKeysDelivered(ScriptMoment, const std::vector<uint16_t>& /*held*/) {}
    // The run is about to end the game from outside at this poll.
    virtual void onEndAsked(ScriptMoment, EndKind) {}

    // After the run: what is kept is put in place. False with error when it could not
    // be; every tap is finished either way.
    virtual bool finish(Runner&, std::string* /*error*/) { return true; }
};

}  // namespace zk
