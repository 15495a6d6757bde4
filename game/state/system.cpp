#include "game/state/system.h"

#include "game/state/best_times.h"
#include "game/state/game.h"
#include "game/state/machine_handback.h"

namespace zk {

void restoreSystem(Game& game) {
    restoreKeyboard(game);
    restoreTimer(game);
    setTimerDivisor(game, 65536);
    setVideoMode(game, 0x03);
}

void dataError(Game& game, const std::string& fileName, const std::string& fault) {
    game.ending = true;
    restoreSystem(game);
    // Records set before the fault was found are kept.
    writeBestTimes(game);
    game.machine.dos.printLine("\"" + fileName + "\": " + fault);
    game.machine.dos.exitProgram(1);
}

void missingChunk(Game& game, const std::string& fileName, const char* chunk) {
    game.ending = true;
    restoreSystem(game);
    // The old stops wrote nothing, and a record set earlier in the game was lost.
    writeBestTimes(game);
    const std::string tag(chunk);
    if (tag == "BODY") game.machine.dos.printLine("ERROR");
    // The palette stop used to say nothing at all; the player is told which file it was.
    game.machine.dos.printLine("\"" + fileName + "\": no " + tag + " chunk");
    game.machine.dos.exitProgram(0);
}

}  // namespace zk
