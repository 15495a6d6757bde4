// The mission source of the data tool: any text is refused with a line and a reason,
// or compiles to a mission file that the checker takes without a stop and that comes
// back through its canonical source byte for byte.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/mission_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk::tools;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MissionImage image;
    const SourceFault f = compileMissionSource(text, image);
    if (f) {
        zk::fuzz::require(f.line >= 0 && !f.message.empty());
        return 0;
    }
    const std::vector<uint8_t> file = writeMissionImage(image);
    (void)checkMissionFile(file, std::nullopt);
    (void)checkMissionFile(file, 200);
    const std::string canonical = decompileMission(readMissionImage(file));
    MissionImage again;
    zk::fuzz::require(!compileMissionSource(canonical, again));
    zk::fuzz::require(writeMissionImage(again) == file);
    return 0;
}
