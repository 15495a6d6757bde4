/*
 * Checks a recording's bytes before a replay feeds them to the game. Loading reads the file under
 * a size limit and hands the bytes to the parser with the path as their name, so read faults and
 * content faults both begin with it. The first bad byte refuses the whole recording.
 */
#include "kit/taps/mission_recording.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/file_read.h"
#include "game/input_sound/keyboard.h"
#include "kit/run/text.h"

namespace zk {

std::optional<std::vector<uint8_t>> parseMissionRecording(std::span<const uint8_t> bytes,
                                                          const std::string& name,
                                                          std::string* error) {
    auto fail = [&](const std::string& fault) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = text::printable(name, text::kShownNameBytes) + ": " + fault;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("the recording is empty");
    constexpr uint8_t kPlayerBits =
        kControlUp | kControlDown | kControlLeft | kControlRight | kControlFire;
    for (size_t k = 0; k < bytes.size(); ++k) {
        if ((bytes[k] & ~kPlayerBits) == 0) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", bytes[k]);
        // Bytes count from 0 and frames from 1: a 40h at the start is byte 0, frame 1. 20h (32) is
        // reported as Pause; 40h (64), or 60h (96) with both bits, as Quit.
        return fail("byte " + std::to_string(k) + " (frame " + std::to_string(k + 1) +
                    " of play) is " + hex + "h, which holds " + (bytes[k] > 63 ? "Quit" : "Pause") +
                    "; a mission recording holds only the arrows and fire (00h to 1Fh)");
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::optional<std::vector<uint8_t>> loadMissionRecording(const std::string& path,
                                                         std::string* error) {
    // A frame a byte: an hour of play is some 126,000 bytes.
    constexpr size_t kLargestRecording = 4u << 20;
    // At that rate the 4 MiB limit leaves room for some 33 hours.
    FileRead r = readFile(path, kLargestRecording, FileKinds::RegularOrPipe);
    if (!r.ok()) {
        if (error) *error = text::printable(path, text::kShownNameBytes) + ": " + r.fault;
        return std::nullopt;
    }
    return parseMissionRecording(r.bytes, path, error);
}

}  // namespace zk
