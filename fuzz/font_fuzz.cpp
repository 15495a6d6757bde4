// The font reader: a file of any length is read or refused through the regular stop,
// and a font that was read draws any text anywhere.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "game/display/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk;
    fuzz::Rig& rig = fuzz::Rig::shared();
    rig.machine->dos.provideFile("kravn.fnt", fuzz::bytesOf(data, size));
    try {
        loadSmallFont(*rig.game, "kravn.fnt");
    } catch (const ProgramExit&) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size < 48 ? size : 48);
    const auto x = static_cast<int16_t>(size ? data[0] * 2 - 200 : 0);
    const auto y = static_cast<int16_t>(size > 1 ? data[1] - 60 : 0);
    drawShadowText(*rig.game, text, x, y, 0, 7);
    return 0;
}
