#pragma once
// SIGINT and SIGTERM end a headless run the regular way from any screen: the machine is
// restored, "best" written and the exit code is 0.

namespace zk {

// Installs the handlers.
void installEndSignals();
// Whether an end signal has come and not yet been handed to the game.
bool endSignalPending();
// The same, and the signal counts as handed over.
bool takeEndSignal();

}  // namespace zk
