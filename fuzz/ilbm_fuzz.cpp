// The picture reader: any file is shown or refused through the regular stop, and
// nothing is read or written outside the file buffer, the image buffer or the planes.

#include "fuzz/fuzz_support.h"
#include "game/images/ilbm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    fuzz::Rig& rig = fuzz::Rig::shared();
    rig.machine->dos.provideFile("pic.lbm", fuzz::bytesOf(data, size));
    // The three places a picture is loaded into: the two pages and the scratch area.
    static constexpr uint16_t kTargets[] = {0, 8000, 16000};
    const uint16_t target = kTargets[size % 3];
    try {
        loadPalette(*rig.game, "pic.lbm");
    } catch (const ProgramExit&) {
    }
    try {
        rig.game->display.drawPage = target;
        loadIlbm(*rig.game, "pic.lbm");
    } catch (const ProgramExit&) {
    }
    return 0;
}
