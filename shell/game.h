#pragma once
// The one context of the game: every piece of state, grouped by the part of the game
// that owns it, and the machine it all runs on. Routines take it explicitly.

#include <string>

#include "display/palette.h"
#include "display/sprite_bank.h"
#include "display/text.h"
#include "display/video.h"
#include "gameplay/mission_map.h"
#include "gameplay/stars.h"
#include "gameplay/world.h"
#include "images/ilbm.h"
#include "input_sound/keyboard.h"
#include "input_sound/sound.h"
#include "platform/machine.h"
#include "shell/counters.h"
#include "shell/random.h"

namespace zk {

struct Game {
    explicit Game(Machine& m) : machine(m) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Machine& machine;
    DisplayState display;
    PaletteState palette;
    SpriteBank blocksBank;
    SpriteBank shipsBank;
    SmallFont font;
    ImageBuffers images;
    KeyboardState keyboard;
    SoundState sound;
    Counters counters;
    RandomState random;
    World world;
    MissionMap map;
    Stars stars;
    // Which screen is running, for traces and bug reports.
    std::string screen = "start";

    // The player's tick is the frame counter of the game flow.
    uint16_t& frameCount() { return world.player.tick; }
};

}  // namespace zk
