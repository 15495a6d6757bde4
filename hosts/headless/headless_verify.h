#pragma once
// zandork-headless --verify and --run-out: runs checked and made, apart from a game.

#include "hosts/headless/headless_options.h"

namespace zk {

// Plays the run of options.verifyPath on the data and says the verdict: the exit code.
int verifyRunFile(const HeadlessOptions& options);

// Writes the run that options.replayPath flies to options.runOutPath; false (said on
// standard error) when it could not be made or written.
bool writeRunOut(const HeadlessOptions& options);

}  // namespace zk
