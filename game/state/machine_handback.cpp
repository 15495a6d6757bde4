#include "game/state/machine_handback.h"

#include "game/state/game.h"

namespace zk {

void setVideoMode(Game& game, uint8_t mode) {
    game.machine.biosSetMode(mode);
}

void setTimerDivisor(Game& game, uint32_t divisor) {
    Machine& m = game.machine;
    m.pit.writeControl(0x36);  // channel 0, low then high byte, square wave
    m.pit.writeData(0, static_cast<uint8_t>(divisor & 0xFF));
    m.pit.writeData(0, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}

void silence(Game& game) {
    Machine& m = game.machine;
    uint8_t p61 = m.readPort61();
    m.writePort61(static_cast<uint8_t>(p61 & ~0x03));
}

void restoreKeyboard(Game& game) {
    // Only a handler that was put in place is taken out: the saved vector is empty
    // before installation, and giving it back would leave the keyboard dead.
    if (!game.keyboard.installed) return;
    game.machine.setVector(0x09, game.keyboard.savedVector);
    game.keyboard.installed = false;
}

void restoreTimer(Game& game) {
    if (game.sound.installed) {
        game.machine.setVector(0x08, game.sound.savedVector);
        game.sound.installed = false;
    }
    silence(game);
}

}  // namespace zk
