// PNG <-> ILBM pictures and the packed title picture.
#include <iostream>

#include "tools/commands.h"

namespace zk::tools {

int pictureCompile(const Args&) {
    std::cerr << "picture-compile: not available yet\n";
    return 1;
}

int pictureDecompile(const Args&) {
    std::cerr << "picture-decompile: not available yet\n";
    return 1;
}

int introCompile(const Args&) {
    std::cerr << "intro-compile: not available yet\n";
    return 1;
}

int introDecompile(const Args&) {
    std::cerr << "intro-decompile: not available yet\n";
    return 1;
}

}  // namespace zk::tools
