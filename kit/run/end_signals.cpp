/*
 * Turns signals that would end the program into one flag for the host to poll; installEndSignals
 * must run before restoreEndSignals, which puts back the handlers it saved.
 */
#include "kit/run/end_signals.h"

#include <csignal>
#include <iterator>

namespace zk {

namespace {

constexpr int kEndSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                               SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};

// The only state outside the hosts: a signal handler may touch nothing else.
volatile std::sig_atomic_t endSignalled = 0;

using Handler = void (*)(int);
Handler replaced[std::size(kEndSignals)] = {};

extern "C" void onEndSignal(int) {
    endSignalled = 1;
}

}  // namespace

void installEndSignals() {
    // Cleared before any handler goes in, so a signal arriving during installation is kept.
    endSignalled = 0;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
        replaced[i] = std::signal(kEndSignals[i], onEndSignal);
        // SIG_ERR is not a handler that can be reinstalled, so restoring uses the default action.
        if (replaced[i] == SIG_ERR) replaced[i] = SIG_DFL;
    }
}

void restoreEndSignals() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i) std::signal(kEndSignals[i], replaced[i]);
}

bool endSignalPending() {
    return endSignalled != 0;
}

bool takeEndSignal() {
    if (!endSignalled) return false;
    // Several signals before this point count as one.
    endSignalled = 0;
    return true;
}

}  // namespace zk
