#include "hosts/headless/end_signals.h"

#include <csignal>

namespace zk {

namespace {

// The only state outside the host: a signal handler may touch nothing else.
volatile std::sig_atomic_t endSignalled = 0;

extern "C" void onEndSignal(int) {
    endSignalled = 1;
}

}  // namespace

void installEndSignals() {
    endSignalled = 0;
    std::signal(SIGINT, onEndSignal);
    std::signal(SIGTERM, onEndSignal);
}

bool endSignalPending() {
    return endSignalled != 0;
}

bool takeEndSignal() {
    if (!endSignalled) return false;
    endSignalled = 0;
    return true;
}

}  // namespace zk
