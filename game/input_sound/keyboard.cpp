#include "game/input_sound/keyboard.h"

#include "game/state/game.h"

namespace zk {

void installKeyboard(Game& game) {
    Machine& m = game.machine;
    game.keyboard.savedVector = m.getVector(0x09);
    m.setVector(0x09, {m.newHandlerAddress(), [&game] { keyboardHandler(game); }});
    game.keyboard.installed = true;
}

void keyboardHandler(Game& game) {
    Machine& m = game.machine;
    uint8_t code = m.readKeyboardData();
    bool released = (code & 0x80) != 0;
    uint8_t key = code & 0x7F;
    // An E0h prefix becomes key 60h and matches nothing; the code after it then
    // matches the same entry as its keypad twin.
    for (size_t k = 0; k < kKeyTable.size(); ++k) {
        if (kKeyTable[k] != key) continue;
        uint8_t bit = static_cast<uint8_t>(0x40 >> k);
        game.keyboard.controlByte |= bit;
        if (released) game.keyboard.controlByte ^= bit;
        break;
    }
    // Acknowledge the keyboard the PC/XT way, then end the interrupt.
    uint8_t p61 = m.readPort61();
    m.writePort61(static_cast<uint8_t>(p61 | 0x80));
    m.writePort61(static_cast<uint8_t>(p61 & 0x7F));
    m.keyboard.noteAcknowledge();
    m.endOfInterrupt(0x20);
}

}  // namespace zk
