#pragma once
// The keys of a game played by hand, kept as a key script that zandork-headless replays
// to the same end (kit/input/key_recording.h): every key set the game was told, every
// end asked from outside, and how the run ended.

#include <functional>
#include <optional>
#include <string>

#include "kit/input/key_recording.h"
#include "kit/run/tap.h"

namespace zk {

class KeyRecordingTap final : public Tap {
  public:
    KeyRecordingTap(std::string path, RecordingHeader header);

    bool open(std::string* error) override;
    void onKeysDelivered(ScriptMoment moment, const std::vector<uint16_t>& held) override;
    void onEndAsked(ScriptMoment moment, EndKind kind) override;
    bool finish(Runner& runner, std::string* error) override;

  private:
    std::string path_;
    RecordingHeader header_;
    KeyRecorder recorder_;
};

// The sound setting the player last chose in the pause panel, kept for the next game
// when it is not the one kept already: keep(setting) stores it, and its message, when
// there is one, is said.
class SoundChoiceTap final : public Tap {
  public:
    SoundChoiceTap(std::optional<int> kept, std::function<std::string(int)> keep)
        : start_(kept), keep_(std::move(keep)) {}
    void onFlip(Runner& runner) override;
    bool finish(Runner& runner, std::string* error) override;

  private:
    std::optional<int> start_;
    std::function<std::string(int)> keep_;
    std::optional<int> chosen_;
};

}  // namespace zk
