#pragma once
// The program as a host runs it: the original command line in, the exit code out.

#include <functional>
#include <string>
#include <vector>

namespace zk {

class Machine;
struct Game;

// Runs the game on the machine until it ends. Never lets ProgramExit escape; the
// machine has been restored by the time it returns. onGameCreated lets a host look at
// the game's state (traces).
int runProgram(Machine& machine, const std::vector<std::string>& args,
               const std::function<void(Game&)>& onGameCreated = {});

}  // namespace zk
