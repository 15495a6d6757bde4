// sprite-compile and sprite-decompile: a bank source to a .spr file and back.

#include <string>

#include "tools/commands.h"
#include "tools/sprite_source.h"
#include "tools/tool_support.h"

namespace zk::tools {

// Nothing is written until the whole source has compiled, so a faulty source leaves an existing
// output file as it was. Exit codes are 2 for a wrong argument count and 1 for any other failure.
int spriteCompile(const Args& args) {
    const std::string command = "sprite-compile";
    if (!checkArgs(command, args, 2, 2, "SOURCE.txt OUT.spr")) return 2;
    std::string problem;
    auto source = readSource(args[0], &problem);
    if (!source) return fail(command, problem);
    std::vector<uint8_t> bank;
    // The view looks straight into the bytes held by source, which must therefore outlive the
    // call.
    const SourceFault f = compileSpriteSource(
        std::string_view(reinterpret_cast<const char*>(source->data()), source->size()), bank);
    if (f) return fail(command, located(args[0], f));
    if (!writeBytes(args[1], bank, &problem)) return fail(command, problem);
    return 0;
}

int spriteDecompile(const Args& args) {
    const std::string command = "sprite-decompile";
    if (!checkArgs(command, args, 2, 2, "IN.spr OUT.txt")) return 2;
    std::string problem;
    auto bank = readDataFile(args[0], &problem);
    if (!bank) return fail(command, problem);
    std::string text;
    const SourceFault f = decompileSpriteBank(*bank, text);
    if (f) return fail(command, located(args[0], f));
    if (!writeText(args[1], text, &problem)) return fail(command, problem);
    return 0;
}

}  // namespace zk::tools
