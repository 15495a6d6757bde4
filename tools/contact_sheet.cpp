// Every sprite of a bank on one picture, with its index.
#include <iostream>

#include "tools/commands.h"

namespace zk::tools {

int contactSheet(const Args&) {
    std::cerr << "contact-sheet: not available yet\n";
    return 1;
}

}  // namespace zk::tools
