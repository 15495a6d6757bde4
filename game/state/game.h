#pragma once
// The one context of the game: every piece of state, grouped by the part of the game
// that owns it, and the machine it all runs on. Routines take it explicitly.

#include <string>

#include "game/state/counters.h"
#include "game/state/display_state.h"
#include "game/state/image_buffers.h"
#include "game/state/input_sound_state.h"
#include "game/state/random.h"
#include "game/state/world_state.h"
#include "machine/machine.h"

namespace zk {

// What a host may want to see of the game beyond its state: the frames of play as they
// are played. Called on the game's own thread, inside the routine named.
class GameObserver {
  public:
    virtual ~GameObserver() = default;
    // A mission starts being played (after its banner).
    virtual void onMissionStart(const Game&) {}
    // playFrame has run updatePlayer; control is the ControlByte it first read.
    virtual void onPlayFrame(const Game&, uint8_t /*control*/) {}
    // The frame loop of a mission has ended (lost or won).
    virtual void onMissionEnd(const Game&) {}
};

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

    // Not the original's state, but what the port keeps around it.
    // The map as the mission file gave it, so a trace can tell what play has changed.
    MissionMap loadedMap;
    // playFrame calls in the current mission; -1 while no mission is being played.
    int32_t playFrameNumber = -1;
    // The ControlByte that updatePlayer first read in the last frame of play.
    uint8_t frameControl = 0;
    // "best" has been read (or found missing): from then on every exit writes it.
    bool bestTimesLoaded = false;
    // The program is on its way out; a host asking it to end again changes nothing.
    bool ending = false;
    // The sound setting the program starts with (a host may keep the player's last
    // choice), and whether the player has chosen one in the pause panel since.
    uint8_t startSoundSetting = 1;
    bool soundChosen = false;
    GameObserver* observer = nullptr;

    // The player's tick is the frame counter of the game flow.
    uint16_t& frameCount() { return world.player.tick; }
};

}  // namespace zk
