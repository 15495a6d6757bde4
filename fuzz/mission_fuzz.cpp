// The mission reader: any bytes are refused with a message or give a map whose every
// value the game can use as it stands.

#include <span>

#include "fuzz/fuzz_support.h"
#include "game/gameplay/mission_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    // The first byte picks the size of the blocks bank the mission is checked against.
    if (size < 1) return 0;
    const auto blockCount = static_cast<uint16_t>(data[0] + 1);
    MissionMap map;
    parseMission(std::span<const uint8_t>(data + 1, size - 1), map, blockCount);
    return 0;
}
