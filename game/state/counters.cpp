/*
 * Puts a message, cut to kMessageMax characters, in place of any still showing.
 */
#include "game/state/counters.h"

#include "game/state/game.h"

namespace zk {

void showMessage(Game& game, std::string_view text, uint8_t frames) {
    Counters& c = game.counters;
    c.messageText = std::string(text.substr(0, kMessageMax));
    c.messageTimer = frames;
    c.messageOn = 1;
}

}  // namespace zk
