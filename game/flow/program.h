#pragma once
// The program as a host runs it: the original command line in, the exit code out.

#include <functional>
#include <string>
#include <vector>

namespace zk {

class Machine;
struct Game;

// Thrown by a host (from one of its callbacks) to end the program the regular way from
// any screen: the machine restored, "best" written, the farewell line, exit code 0. A
// host should not throw it once Game::ending is set.
struct EndRequest {};

// The exit code a host stops the program with when it asked it to end and the game
// did not (a screen that never reads the keys again): as after Ctrl+C in a shell.
inline constexpr int kForcedEndExitCode = 130;

// Runs the game on the machine until it ends. Never lets ProgramExit escape; the
// machine has been restored by the time it returns. onGameCreated lets a host look at
// the game's state (traces).
int runProgram(Machine& machine, const std::vector<std::string>& args,
               const std::function<void(Game&)>& onGameCreated = {});

}  // namespace zk
