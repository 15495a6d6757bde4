#pragma once
#include <cstdint>
#include <functional>

namespace zk {

// An interrupt vector: the handler and a token that stands for its far address, so
// that a saved vector can be compared with the one in place.
struct InterruptVector {
    uint32_t address = 0;
    std::function<void()> handler;
};

}  // namespace zk
