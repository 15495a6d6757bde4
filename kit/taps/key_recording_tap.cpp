/*
 * Hands key sets and end requests to the recorder as they arrive, then closes the recording with
 * the run's flips, machine time and exit code. A second tap notes sound choices at flips and
 * stores the last one at the end.
 */
#include "kit/taps/key_recording_tap.h"

#include "files/printable.h"
#include "game/state/game.h"
#include "kit/run/runner.h"

namespace zk {

KeyRecordingTap::KeyRecordingTap(std::string path, RecordingHeader header)
    : path_(std::move(path)), header_(std::move(header)) {}

bool KeyRecordingTap::open(std::string* error) {
    return recorder_.open(path_, header_, error);
}

void KeyRecordingTap::onKeysDelivered(ScriptMoment moment, const std::vector<uint16_t>& held) {
    recorder_.change(moment, held);
}

void KeyRecordingTap::onEndAsked(ScriptMoment moment, EndKind kind) {
    recorder_.end(moment, kind);
}

bool KeyRecordingTap::finish(Runner& runner, std::string* error) {
    std::string fault;
    if (recorder_.finish(runner.flips(), runner.machine().now(), runner.exitCode(), &fault))
        return true;
    if (error) *error = text::printable(fault, text::kShownNameBytes);
    return false;
}

void SoundChoiceTap::onFlip(Runner& runner) {
    // Taken while the pause panel shows it: the final screen's own setting later is not
    // the player's choice.
    Game* game = runner.game();
    if (game && game->soundChosen) {
        chosen_ = game->counters.soundSetting;
        // Cleared so that a choice is taken once; later flips leave chosen_ alone until the flag
        // is set again.
        game->soundChosen = false;
    }
}

bool SoundChoiceTap::finish(Runner& runner, std::string*) {
    // With nothing kept before, any choice counts as different, even the game's own 1.
    if (!chosen_ || chosen_ == start_) return true;
    if (const std::string said = keep_(*chosen_); !said.empty()) runner.say(said);
    return true;
}

}  // namespace zk
