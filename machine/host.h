#pragma once
#include <cstdint>

namespace zk {

class Machine;

// The outside world the machine runs in: a window or files. The machine calls these
// as its emulated clock passes the moments they belong to; it never reads a wall clock.
class Host {
  public:
    virtual ~Host() = default;
    // The start of each vertical retrace: the displayed page is complete.
    virtual void onRefresh(Machine&) {}
    // The program wrote a new display start address (a page flip).
    virtual void onFlip(Machine&, uint16_t /*start*/) {}
    // Every few emulated milliseconds: deliver keys, play audio, keep real time.
    virtual void poll(Machine&) {}
};

}  // namespace zk
