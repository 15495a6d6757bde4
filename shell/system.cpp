/*
 * Gives the machine back, handlers before timer rate and text mode last. The data-error stop
 * restores first and prints afterwards, because the mode change would wipe a message already on
 * the screen.
 */
#include "shell/system.h"

#include "display/video.h"
#include "input_sound/keyboard.h"
#include "input_sound/sound.h"
#include "shell/game.h"
#include "shell/startup.h"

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

}  // namespace zk
