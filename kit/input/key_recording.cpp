/*
 * Writes a played game as a text script, and names the polls at which a key change may be
 * recorded. ReplayClock turns poll times into moments, a flip plus whole milliseconds; the free
 * functions format moments, held keys and settings as lines. KeyRecorder puts the header first in
 * open(), appends and flushes in change() and end(), and closes with a summary line in finish().
 */
#include "kit/input/key_recording.h"

#include <cstdio>

#include "files/file_write.h"
#include "files/printable.h"
#include "kit/input/bindings.h"

namespace zk {

namespace {
constexpr int64_t kMsNs = 1'000'000;
}

std::optional<ScriptMoment> ReplayClock::atPoll(int64_t nowNs) {
    const int64_t previous = previousPollNs_;
    // Stored ahead of the early returns, so a poll that gets no moment still counts as the
    // previous one.
    previousPollNs_ = nowNs;
    if (nowNs < flipNs_) return std::nullopt;
    const int64_t afterMs = (nowNs - flipNs_) / kMsNs;
    // A millisecond belongs to the first poll at or past it; a later poll in the same millisecond
    // gets no moment. With the flip at 10 ms and the last poll at 10.5, polls at 12.3, 12.8 and
    // 13.1 ms give 2, nothing and 3.
    if (flipNs_ + afterMs * kMsNs <= previous) return std::nullopt;
    return ScriptMoment{flips_, afterMs};
}

std::string scriptKeyName(uint16_t code) {
    for (size_t i = 0; i < kGameActionCount; ++i) {
        const auto action = static_cast<Action>(i);
        if (actionKeyCode(action) == code) return std::string(actionName(action));
    }
    char hex[16];
    // Keys outside the game's seven are written by make code, prefix included: 0xE01D becomes
    // key:E01D and 0x1E becomes key:1E.
    if (code & 0xE000)
        std::snprintf(hex, sizeof hex, "key:E0%02X", code & 0x7F);
    else
        std::snprintf(hex, sizeof hex, "key:%02X", code & 0x7F);
    return hex;
}

// Lists the whole held set, not the change: flip 120 plus 3 ms with 0x1E and 0xE01D held gives
// "120+3 key:1E+key:E01D", and flip 120 itself with nothing held gives "120 none".
std::string scriptLine(ScriptMoment moment, const std::vector<uint16_t>& held) {
    std::string line = std::to_string(moment.flip);
    if (moment.afterMs > 0) {
        line += '+';
        line += std::to_string(moment.afterMs);
    }
    line += ' ';
    if (held.empty()) line += "none";
    for (size_t i = 0; i < held.size(); ++i) {
        if (i) line += '+';
        line += scriptKeyName(held[i]);
    }
    return line;
}

std::string endLine(ScriptMoment moment, EndKind kind) {
    std::string line = "#! end " + std::to_string(moment.flip);
    if (moment.afterMs > 0) line += "+" + std::to_string(moment.afterMs);
    if (kind == EndKind::Forced) line += " forced";
    return line;
}

std::string recordingHeaderText(const RecordingHeader& header) {
    std::string text =
        "# Keys of a game played in the zandork window.\n"
        "# Replay: zandork-headless --data DIR --input THIS_FILE (the #! lines set the rest)\n";
    text += "#! fps " + std::to_string(header.fps) + "\n";
    text += std::string("#! adapter ") + (header.ega ? "ega" : "vga") + "\n";
    text += "#! args";
    // As text: an argument holding a line break must not add lines of its own. The
    // game takes only "e" or "v", which stay as they are.
    for (const std::string& a : header.args) text += " " + text::printable(a);
    text += "\n";
    if (header.sound != 1) text += "#! sound " + std::to_string(header.sound) + "\n";
    return text;
}

bool KeyRecorder::open(const std::string& path, const RecordingHeader& header, std::string* error) {
    std::string fault;
    if (!out_.open(path, &fault)) {
        if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + fault;
        return false;
    }
    path_ = path;
    out_.write(recordingHeaderText(header));
    out_.flush();
    return true;
}

void KeyRecorder::change(ScriptMoment moment, const std::vector<uint16_t>& held) {
    // Line by line, so a run that is killed still leaves every key it played.
    out_.write(scriptLine(moment, held) + "\n");
    out_.flush();
}

void KeyRecorder::end(ScriptMoment moment, EndKind kind) {
    out_.write(endLine(moment, kind) + "\n");
    out_.flush();
}

bool KeyRecorder::finish(int flips, int64_t nowNs, int exitCode, std::string* error) {
    // With no file open there is nothing to complete, which counts as success.
    if (!out_.isOpen()) return true;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(nowNs) / 1e6);
    out_.write("# ended after flip " + std::to_string(flips) + " at " + ms + " ms, exit code " +
               std::to_string(exitCode) + "\n");
    std::string fault;
    if (out_.finish(&fault)) return true;
    if (error) *error = text::printable(path_, text::kShownNameBytes) + ": " + fault;
    return false;
}

}  // namespace zk
