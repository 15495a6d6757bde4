// The title picture's readers: the same bytes as "intro.pak" and as "intro.dac". Each
// reads them or refuses them through the regular stop, within its buffers.

#include "fuzz/fuzz_support.h"
#include "game/images/intro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    fuzz::Rig& rig = fuzz::Rig::shared();
    rig.machine->dos.provideFile("intro.pak", fuzz::bytesOf(data, size));
    rig.machine->dos.provideFile("intro.dac", fuzz::bytesOf(data, size));
    try {
        unpackIntro(*rig.game);
    } catch (const ProgramExit&) {
    }
    try {
        loadIntroPalette(*rig.game);
    } catch (const ProgramExit&) {
    }
    return 0;
}
