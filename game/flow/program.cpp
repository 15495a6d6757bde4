#include "game/flow/program.h"

#include "game/flow/game_flow.h"
#include "game/flow/startup.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

int runProgram(Machine& machine, const std::vector<std::string>& args,
               const std::function<void(Game&)>& onGameCreated) {
    auto game = std::make_unique<Game>(machine);
    if (onGameCreated) onGameCreated(*game);
    try {
        try {
            startUp(*game, args);
            gameFlow(*game);
        } catch (const EndRequest&) {
            // Asked to end from outside (a window closed, a signal): the regular way,
            // from whatever screen was running.
            quitProgram(*game);
        }
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (...) {
        // A host ending the run early: the machine is still given back as it was.
        restoreSystem(*game);
        throw;
    }
}

}  // namespace zk
