/*
 * Writes the keys of a played game as a text script for replay. ReplayClock turns the time of a
 * poll into a moment, a flip number plus whole milliseconds after that flip, and scriptLine and
 * endLine turn moments into text. KeyRecorder puts down the header in open, then a line for each
 * change, the end line and a closing remark. Without an open file, its other calls do nothing.
 */
#include "hosts/common/key_recording.h"

#include <cstdio>

#include "hosts/common/bindings.h"
#include "platform/file_write.h"

namespace zk {

namespace {
constexpr int64_t kMsNs = 1'000'000;
}

// A moment is given only when its whole millisecond lies after the previous poll. With flipNs_ at
// 10,000,000 and the last poll at 12,300,000, a poll at 12,900,000 rounds down to 12,000,000 and
// yields nothing; the next, at 13,100,000, yields 3 ms. The poll time is stored even when nothing
// is returned.
std::optional<ScriptMoment> ReplayClock::atPoll(int64_t nowNs) {
    const int64_t previous = previousPollNs_;
    previousPollNs_ = nowNs;
    if (nowNs < flipNs_) return std::nullopt;
    const int64_t afterMs = (nowNs - flipNs_) / kMsNs;
    if (flipNs_ + afterMs * kMsNs <= previous) return std::nullopt;
    return ScriptMoment{flips_, afterMs};
}

std::string scriptKeyName(uint16_t code) {
    for (size_t i = 0; i < kGameActionCount; ++i) {
        const auto action = static_cast<Action>(i);
        if (actionKeyCode(action) == code) return std::string(actionName(action));
    }
    char hex[16];
    // For a code that no action has: 2Ch gives key:2C and E02Ch gives key:E02C.
    if (code & 0xE000)
        std::snprintf(hex, sizeof hex, "key:E0%02X", code & 0x7F);
    else
        std::snprintf(hex, sizeof hex, "key:%02X", code & 0x7F);
    return hex;
}

// held is the whole set of keys down, not the difference from the last line: no keys 5 ms after
// flip 120 gives "120+5 none".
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
    for (const std::string& a : header.args) text += " " + a;
    text += "\n";
    if (header.sound != 1) text += "#! sound " + std::to_string(header.sound) + "\n";
    return text;
}

bool KeyRecorder::open(const std::string& path, const RecordingHeader& header, std::string* error) {
    // Asked before the stream is opened, because opening cuts an existing file to nothing.
    if (std::string fault = outputFault(path); !fault.empty()) {
        if (error) *error = path + ": " + fault;
        return false;
    }
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        if (error) *error = path + ": cannot create the recording";
        return false;
    }
    path_ = path;
    out_ << recordingHeaderText(header) << std::flush;
    return true;
}

void KeyRecorder::change(ScriptMoment moment, const std::vector<uint16_t>& held) {
    if (!out_.is_open()) return;
    // Line by line, so a run that is killed still leaves every key it played.
    out_ << scriptLine(moment, held) << '\n' << std::flush;
}

void KeyRecorder::end(ScriptMoment moment, EndKind kind) {
    if (!out_.is_open()) return;
    out_ << endLine(moment, kind) << '\n' << std::flush;
}

void KeyRecorder::finish(int flips, int64_t nowNs, int exitCode) {
    if (!out_.is_open()) return;
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(nowNs) / 1e6);
    out_ << "# ended after flip " << flips << " at " << ms << " ms, exit code " << exitCode << "\n";
    out_.close();
    // Closing writes out what is still buffered, so a failed write may first show here.
    if (!out_)
        std::fprintf(stderr, "zandork: %s: the recording could not be finished\n", path_.c_str());
}

}  // namespace zk
