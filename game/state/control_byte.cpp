/*
 * Reads the key bits after spending machine time, and keeps a copy of one read when
 * captureNextRead is armed.
 */
#include "game/state/control_byte.h"

#include "game/state/game.h"
#include "machine/costs.h"

namespace zk {

uint8_t readControlByte(Game& game) {
    game.machine.spend(costs::kControlByteReadNs);
    KeyboardState& k = game.keyboard;
    if (k.captureNextRead) {
        k.capturedRead = k.controlByte;
        k.captureNextRead = false;
    }
    return k.controlByte;
}

}  // namespace zk
