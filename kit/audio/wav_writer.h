#pragma once
// The speaker as a sound file: mono 16-bit PCM WAV.

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// Writes the samples to a temporary file beside path, then renames it into place, so
// an interrupted run never leaves a truncated WAV. On failure returns false and, when
// error is given, sets it to a message naming the file and the fault.
bool writeWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples,
              std::string* error = nullptr);

}  // namespace zk
