#pragma once
// A mission recording, as --replay plays it: one ControlByte a frame of play, in the
// format of the "demo" file, frame k of play reading byte k.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk {

// The bytes of a recording, or nothing with error set to "NAME: fault". A recording
// holds at least one byte, and only the arrows and fire (00h..1Fh): a Pause would hold
// the pause panel open for ever, as no byte is fed to it, and a Quit would end the
// program the regular way, which a replay's exit code would take for a win.
std::optional<std::vector<uint8_t>> parseMissionRecording(std::span<const uint8_t> bytes,
                                                          const std::string& name,
                                                          std::string* error = nullptr);
// The same, read from a file; error names the file when it cannot be read.
std::optional<std::vector<uint8_t>> loadMissionRecording(const std::string& path,
                                                         std::string* error = nullptr);

}  // namespace zk
