// font-compile and font-decompile: the font source to "kravn.fnt" and back.

#include <string>

#include "tools/commands.h"
#include "tools/font_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

// Returns 2 when the arguments are refused; later failures return whatever fail gives. OUT is not
// opened until the source has compiled without a fault, so a faulty source leaves an existing OUT
// as it was.
int fontCompile(const Args& args) {
    const std::string command = "font-compile";
    if (!checkArgs(command, args, 2, 2, "SOURCE.txt OUT.fnt")) return 2;
    std::string problem;
    auto source = readSource(args[0], &problem);
    if (!source) return fail(command, problem);
    std::array<uint8_t, kFontFileSize> font{};
    // The view reads source's bytes in place, without a copy, so source has to stay alive until
    // the compiler returns.
    const SourceFault f = compileFontSource(
        std::string_view(reinterpret_cast<const char*>(source->data()), source->size()), font);
    if (f) return fail(command, located(args[0], f));
    if (!writeBytes(args[1], std::vector<uint8_t>(font.begin(), font.end()), &problem))
        return fail(command, problem);
    return 0;
}

int fontDecompile(const Args& args) {
    const std::string command = "font-decompile";
    if (!checkArgs(command, args, 2, 2, "IN.fnt OUT.txt")) return 2;
    std::string problem;
    auto font = readDataFile(args[0], &problem);
    if (!font) return fail(command, problem);
    std::string text;
    const SourceFault f = decompileFont(*font, text);
    // The fault is placed in the input file, args[0], since nothing has been written yet.
    if (f) return fail(command, located(args[0], f));
    if (!writeText(args[1], text, &problem)) return fail(command, problem);
    return 0;
}

}  // namespace zk::tools
