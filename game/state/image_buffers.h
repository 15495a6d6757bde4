#pragma once
// The two buffers of the picture reader: whole files in one, unpacked pictures in the
// other. Part of the game context from the start: nothing is allocated while it runs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk {

inline constexpr size_t kFileBufferSize = 32000;
inline constexpr size_t kImageBufferSize = 64000;

struct ImageBuffers {
    std::vector<uint8_t> fileBuffer = std::vector<uint8_t>(kFileBufferSize);
    std::vector<uint8_t> imageBuffer = std::vector<uint8_t>(kImageBufferSize);
    uint16_t fileLength = 0;
};

}  // namespace zk
