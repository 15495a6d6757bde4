#pragma once
// Recording a game played in the window as a key script of zandork-headless: the held
// keys from given moments on, with the pace, adapter and command-line letter in header
// lines ("#! fps 35"), so that the headless runner replays the same game frame for frame.
//
// A replay delivers a change at the first host poll at or after "flip + whole ms", so a
// change is sent to the game only at a poll that such a moment can name: one whole
// millisecond after the last flip must lie after the previous poll and not after this
// one. When none does (two polls less than a millisecond apart), the change waits for
// the next poll, in the window as in the replay.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace zk {

// Where a change made at this poll lands in the script.
struct ScriptMoment {
    int flip = 0;
    int64_t afterMs = 0;
};

class ReplayClock {
  public:
    void onFlip(int64_t nowNs) {
        ++flips_;
        flipNs_ = nowNs;
    }
    // Call once at every poll: the moment a change made now is replayed at, or nothing
    // when no moment falls between the previous poll and this one.
    std::optional<ScriptMoment> atPoll(int64_t nowNs);
    int flips() const { return flips_; }

  private:
    int flips_ = 0;
    int64_t flipNs_ = 0;
    int64_t previousPollNs_ = -1;
};

// The script's name of a key code: up down left right fire pause quit, or key:HEX.
std::string scriptKeyName(uint16_t code);
// "FLIP[+MS] KEYS" for the keys held from then on ("none" for no key).
std::string scriptLine(ScriptMoment moment, const std::vector<uint16_t>& held);

// How a game asked to end from outside ended: by the end request the window throws,
// or stopped outright when even that did not end it.
enum class EndKind : uint8_t { Requested, Forced };
// "#! end FLIP[+MS]", with " forced" for a forced end: the replay ends the game there.
std::string endLine(ScriptMoment moment, EndKind kind);

struct RecordingHeader {
    int fps = 35;
    bool ega = false;
    std::vector<std::string> args;  // the game's own command line
    int sound = 1;                  // the sound setting the game started with
};
std::string recordingHeaderText(const RecordingHeader& header);

class KeyRecorder {
  public:
    // Creates the file and writes the header; false with error naming the file.
    bool open(const std::string& path, const RecordingHeader& header, std::string* error);
    bool isOpen() const { return out_.isOpen(); }
    void change(ScriptMoment moment, const std::vector<uint16_t>& held);
    // The window is about to end the game from outside at this poll.
    void end(ScriptMoment moment, EndKind kind);
    // A closing comment: how the run ended, for whoever compares a replay with it; then
    // the recording is put in place. False with error naming the file and the reason
    // when it could not be (an old recording under the name is then kept whole).
    bool finish(int flips, int64_t nowNs, int exitCode, std::string* error);

  private:
    OutputFile out_;
    std::string path_;
};

}  // namespace zk
