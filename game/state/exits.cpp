/*
 * Both ways out keep one order: ending is set, the system restored, the best times written, then
 * exit with code 0.
 */
#include "game/state/exits.h"

#include "game/state/best_times.h"
#include "game/state/control_byte.h"
#include "game/state/game.h"
#include "game/state/system.h"

namespace zk {

void quitProgram(Game& game) {
    game.ending = true;
    restoreSystem(game);
    writeBestTimes(game);
    game.machine.dos.printLine(kFarewellLine);
    game.machine.delayMs(1000);
    game.machine.dos.exitProgram(0);
}

void waitKeyOrQuit(Game& game) {
    uint8_t key = 0;
    while ((key = readControlByte(game)) == 0) {
    }
    // Up to 63 the Quit bit, 0x40, is clear.
    if (key <= 63) return;
    game.ending = true;
    restoreSystem(game);
    writeBestTimes(game);
    game.machine.dos.exitProgram(0);
}

}  // namespace zk
