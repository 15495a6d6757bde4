// The font source of the data tool: any text is refused with a line and a reason, or
// compiles to a font that decompiles to a source compiling to the same bytes.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/font_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zk::tools;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<uint8_t, kFontFileSize> font{};
    const SourceFault f = compileFontSource(text, font);
    if (f) {
        zk::fuzz::require(!f.message.empty());
        return 0;
    }
    std::string canonical;
    zk::fuzz::require(!decompileFont(font, canonical));
    std::array<uint8_t, kFontFileSize> again{};
    zk::fuzz::require(!compileFontSource(canonical, again));
    zk::fuzz::require(again == font);
    return 0;
}
