#include "game/flow/startup.h"

#include <vector>

#include "game/display/sprite_bank.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/stars.h"
#include "game/gameplay/world.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/best_times.h"
#include "game/state/game.h"

namespace zk {

namespace {

// The command line: nothing keeps the adapter's answer, "e" or "v" overrides it.
void readCommandLine(Game& game, const std::vector<std::string>& args) {
    Machine& machine = game.machine;
    if (args.size() > 1) {
        machine.dos.printLine("Invalid number of parameters");
        machine.dos.exitProgram(0);
    }
    if (args.size() == 1) {
        if (args[0] == "e") {
            game.display.egaOnly = 1;
        } else if (args[0] == "v") {
            game.display.egaOnly = 0;
        } else {
            machine.dos.printLine("Invalid parameter");
            machine.dos.printLine("");
            machine.dos.printLine("Supported: v - VGA / MCGA 16 / 256 colors");
            machine.dos.printLine("           e - EGA 16 colors");
            machine.dos.exitProgram(0);
        }
    }
}

void resetPools(Game& game) {
    World& w = game.world;
    // The player's shots share one shape; only their positions change in play.
    ObjectRecord shot;
    shot.x = 10;
    shot.y = 0;
    shot.hitPoints = 1;
    shot.tick = 10;
    shot.frame = 9;
    shot.width = 10;
    shot.height = 10;
    for (int i = 1; i <= 3; ++i) w.playerShots.slot[i] = shot;
    for (int i = 1; i <= 3; ++i) w.playerShots.active[i] = 0;
    initTemplates(game);
    for (int i = 1; i <= 3; ++i) w.playerShots.active[i] = 0;
    w.pickups.active.fill(0);
    w.enemies.active.fill(0);
    w.explosions.active.fill(0);
    w.enemyShots.active.fill(0);  // the spare slot 51 too
    w.cellCooldown.fill(0);
}

}  // namespace

void startUp(Game& game, const std::vector<std::string>& args) {
    Machine& machine = game.machine;
    setVideoMode(game, 0x03);
    game.display.egaOnly = machine.biosReadDisplayCombination() == 0x1A ? 0 : 1;
    readCommandLine(game, args);
    resetPools(game);

    installKeyboard(game);
    game.keyboard.controlByte = 0;
    installTimer(game);
    game.sound.musicOn = 0;
    game.sound.musicMode = kMusicSilence;
    game.counters.soundSetting = game.startSoundSetting <= 3 ? game.startSoundSetting : 1;
    applySoundSetting(game);
    machine.dos.printLine("WAIT A MONENT ...");
    game.display.drawPage = 0;
    game.display.shadowColour = 7;
    silence(game);
    setTimerDivisor(game, 38400);

    // The image buffer and the file buffer are part of the game context from the
    // start: nothing is allocated while the game runs.
    loadSpriteBank(game, "blocks.spr", game.blocksBank);
    loadSpriteBank(game, "ships.spr", game.shipsBank);
    loadSmallFont(game, "kravn.fnt");
    game.world.reloadTimer = 0;
    game.world.shotSprite = 9;
    readBestTimes(game);
    game.sound.musicOn = 0;
    game.sound.effectsOn = 1;
    scatterStars(game);
}

}  // namespace zk
