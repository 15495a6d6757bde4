#pragma once
// Writing an output file the player named (a screenshot, a WAV, a trace, a recording,
// what the data tool makes): a name held by something that is not a regular file (a
// device, a FIFO, a directory, a link to one) is refused, never replaced or written
// through; a regular file is replaced whole and atomically (see commitFile).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zk {

// Why path cannot take an output, to follow its name in a message ("is a device, not
// a file"); empty when it can (nothing there, or a regular file).
std::string outputFault(const std::filesystem::path& path);

// The file that a rewrite of path changes: path itself, or the file a link there leads
// to (a link the player made, say into a synced folder, stays a link). Nothing, with
// fault set, when a link leads nowhere or to what is not a regular file: such a name is
// left as it is.
std::optional<std::filesystem::path> rewriteTarget(const std::filesystem::path& path,
                                                   std::string* fault);

// Puts bytes in place under path; false with fault set ("is a directory, not a file",
// "cannot be written: No space left on device") when it did not.
bool writeOutputFile(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* fault);

}  // namespace zk
