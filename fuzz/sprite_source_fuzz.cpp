// The sprite bank source of the data tool: any text is refused with a line and a
// reason, or compiles to a bank that decompiles to a source compiling to the same
// bytes.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/sprite_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk::tools;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bank;
    const SourceFault f = compileSpriteSource(text, bank);
    if (f) {
        zk::fuzz::require(f.line >= 0 && !f.message.empty());
        return 0;
    }
    std::string canonical;
    zk::fuzz::require(!decompileSpriteBank(bank, canonical));
    std::vector<uint8_t> again;
    zk::fuzz::require(!compileSpriteSource(canonical, again));
    zk::fuzz::require(again == bank);
    return 0;
}
