#pragma once
// A mission recording on disk: the ControlBytes, one a frame (the format of the game's
// "demo" file), and beside it a short text that says what it was made for and what it
// did, so that a changed mission or a changed game can be told from a lost recording.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/autopilot/planner.h"

namespace zk::autopilot {

// FNV-1a, 64 bits, of a file's bytes, as 16 hex digits; throws std::runtime_error
// naming the file when it cannot be read.
std::string fileFingerprint(const std::filesystem::path& file);

// The text kept beside a recording: a comment that says what it is (a winning
// recording, a lost or unfinished flight and why, or a demo), then "key value" lines.
// options.threads should be the number of threads the search ran on.
std::string describeRecording(uint8_t mission, const std::filesystem::path& dataDir,
                              const SearchResult& result, const SearchOptions& options);

// Writes both files whole (a temporary file renamed into place). Throws
// std::runtime_error naming the file on failure.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace zk::autopilot
