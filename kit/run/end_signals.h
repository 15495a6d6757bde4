#pragma once
// Signals that would end the program where they fall (Ctrl+C, a closed terminal, kill,
// an alarm, a reader gone from a pipe) end the game the regular way instead: the host
// sees the flag at its next poll and asks the game to end, so the machine is restored
// and "best" written. Each host installs them while it runs.

namespace zk {

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM
// and SIGPIPE, keeping the ones they replace.
void installEndSignals();
// Puts the replaced handlers back.
void restoreEndSignals();
// Whether an end signal has come and not yet been handed to the game.
bool endSignalPending();
// The same, and the signal counts as handed over.
bool takeEndSignal();

}  // namespace zk
