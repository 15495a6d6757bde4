/*
 * Brings the machine up from the command line, runs one interactive screen and gives the machine
 * back. runProgram owns the Game and sets up keyboard, timer, sound and the player's shots before
 * showcase loads the data files it finds. With both sprite banks, the font and a map, showcase
 * hands over to flightTest; otherwise it loops over the resident sprites. Both loops draw into one
 * page while the other is on show, then swap, so drawPage must be 0 or 8000 on entry. Leaving a
 * loop returns to runProgram, whose exit travels as a ProgramExit exception and becomes the return
 * value.
 */
#include "shell/program.h"

#include <algorithm>

#include "display/blitter.h"
#include "display/palette.h"
#include "display/text.h"
#include "display/video.h"
#include "gameplay/enemies.h"
#include "gameplay/enemy_shots.h"
#include "gameplay/explosions.h"
#include "gameplay/mission_map.h"
#include "gameplay/pickups.h"
#include "gameplay/player.h"
#include "gameplay/spawner.h"
#include "gameplay/stars.h"
#include "images/ilbm.h"
#include "input_sound/keyboard.h"
#include "input_sound/sound.h"
#include "shell/game.h"
#include "shell/system.h"

namespace zk {

namespace {

// Until the title and the full game flow are in, the program flies mission 1 (when
// its map is there) with everything that moves over it; otherwise it shows the
// resident sprites. Esc leaves either way.
void drawMessageLine(Game& game) {
    Counters& c = game.counters;
    if (c.messageOn != 1) return;
    // Centres the text at eight pixels a character: "NO SHIPS LEFT" has 13, so x = (320 - 104) / 2
    // = 108.
    auto x = static_cast<int16_t>((320 - 8 * static_cast<int>(c.messageText.size())) / 2);
    drawShadowText(game, c.messageText, x, 60, 0, 7);
    // Counts down after drawing, so a timer of 1 still gives one last frame.
    if (--c.messageTimer == 0) c.messageOn = 0;
}

void flightTest(Game& game) {
    game.screen = "flight test";
    Counters& c = game.counters;
    World& w = game.world;
    // The status panel: the bottom of the background picture, in both pages.
    if (game.machine.dos.findFile("back.lbm")) {
        game.display.drawPage = 0;
        loadIlbm(game, "back.lbm");
        // Page 1 starts at 8000, and 2000 bytes are 50 lines of 40 bytes, so the copy lands on the
        // same lines it came from.
        game.display.drawPage = 8000 + 2000;
        copyBackground(game, 2000);  // lines 50..199 of page 0 into page 1
        // The swap below computes 8000 - drawPage and alternates only from 0 or 8000; left at
        // 10000 it would wrap to 63536.
        game.display.drawPage = 0;
    }
    loadMission(game, 1);
    w.scrollOffset = 56000;
    for (int i = 1; i <= 3; ++i) w.playerShots.active[i] = 0;
    // Black until the first frame is complete; fadeIn then reveals a finished picture.
    setBlackPalette(game);
    game.sound.musicMode = kMusicTuneB;
    c.ships = 5;
    bool first = true;
    // Values up to 63 cover arrows, fire and pause; a Quit bit (40h or 80h) makes the byte larger
    // and ends the loop.
    while (readControlByte(game) <= 63) {
        // Swapped before any drawing, so the frame is built in the page that is not on show until
        // setDisplayStart.
        game.display.drawPage = static_cast<uint16_t>(8000 - game.display.drawPage);
        copyBackground(game, w.scrollOffset);
        drawStars(game);
        updatePlayer(game);
        // frameCount is the player's own tick, read here after updatePlayer; the spawner runs when
        // it is a multiple of ten.
        if (game.frameCount() % 10 == 0) runSpawner(game);
        updateEnemies(game);
        updateEnemyShots(game);
        updateExplosions(game);
        updatePickups(game);
        drawMessageLine(game);
        driftStars(game);
        setDisplayStart(game, game.display.drawPage);
        if (first) {
            fadeIn(game);
            first = false;
        }
        if (c.targetsLeft == 0 || c.ships <= 0) {
            // Ships are tested first, so losing the last one in the frame that wrecks the last
            // target still reads as a loss.
            showMessage(game, c.ships <= 0 ? "NO SHIPS LEFT" : "ALL TARGETS DOWN", 100);
            loadMission(game, 1);
            w.scrollOffset = 56000;
            c.ships = 5;
            // Restarting clears only the active flags, entries 0 to 10 of each pool; the records
            // in the slots keep their old contents.
            for (auto* active :
                 {w.enemies.active.data(), w.pickups.active.data(), w.explosions.active.data()})
                std::fill_n(active, 11, 0);
            w.enemyShots.active.fill(0);
        }
    }
    game.sound.musicOn = 0;
    fadeOut(game);
}

void showcase(Game& game) {
    Machine& m = game.machine;
    Dos& dos = m.dos;
    game.screen = "showcase";
    bool haveBanks = dos.findFile("blocks.spr") && dos.findFile("ships.spr");
    bool haveFont = dos.findFile("kravn.fnt").has_value();
    if (haveBanks) {
        loadSpriteBank(game, "blocks.spr", game.blocksBank);
        loadSpriteBank(game, "ships.spr", game.shipsBank);
    }
    if (haveFont) loadSmallFont(game, "kravn.fnt");

    setVideoMode(game, 0x0D);
    game.counters.soundSetting = 3;
    applySoundSetting(game);
    // flightTest uses the banks and font without checking for them, so all must be loaded before
    // it is entered.
    if (haveBanks && haveFont && dos.findFile("mapl1")) {
        flightTest(game);
        return;
    }
    game.sound.musicMode = kMusicTuneB;

    int frame = 0;
    while (readControlByte(game) <= 63) {
        game.display.drawPage = static_cast<uint16_t>(8000 - game.display.drawPage);
        clearPlayArea(game, game.display.drawPage);
        drawFramedBox(game, 4, 10, 31, 139, 7, 1);
        if (haveBanks) {
            for (int i = 0; i < 8; ++i) {
                int16_t x = static_cast<int16_t>(48 + 28 * i);
                // Each sprite bobs through eight lines, one line every four frames, offset by its
                // index: at frame 0 sprite 0 is at 40 and sprite 7 at 47; at frame 4 sprite 7
                // wraps to 40.
                int16_t y = static_cast<int16_t>(40 + ((frame / 4 + i) % 8));
                game.display.shadowColour = 0;
                // The silhouette goes first, three pixels right and down, so the sprite covers all
                // but its edge.
                drawSilhouette(game, game.shipsBank, i, static_cast<int16_t>(x + 3),
                               static_cast<int16_t>(y + 3));
                drawSprite(game, game.shipsBank, i, x, y);
            }
            game.display.shadowColour = 7;
            for (int i = 0; i < 7; ++i)
                drawSprite(game, game.blocksBank, i, static_cast<int16_t>(44 + 34 * i), 80);
        }
        if (haveFont) {
            drawShadowText(game, "KRAVENTOLIMUS ZANDORK", 76, 20, 0, 7);
            drawShadowText(game, "PRESS ESC TO LEAVE", 88, 124, 0, 14);
        }
        setDisplayStart(game, game.display.drawPage);
        waitRetrace(game);
        ++frame;
    }
}

}  // namespace

int runProgram(Machine& machine, const std::vector<std::string>& args,
               const std::function<void(Game&)>& onGameCreated) {
    // Created outside the try block because the catch-all handler still needs it to restore the
    // machine.
    auto game = std::make_unique<Game>(machine);
    if (onGameCreated) onGameCreated(*game);
    try {
        setVideoMode(*game, 0x03);
        // The BIOS answers 1Ah when it knows the display combination call, which means VGA or
        // MCGA; an "e" or "v" argument below overrides this.
        game->display.egaOnly = machine.biosReadDisplayCombination() == 0x1A ? 0 : 1;
        // Bad arguments are turned away before the interrupt handlers are installed, so these
        // exits have nothing to unhook.
        if (args.size() > 1) {
            machine.dos.printLine("Invalid number of parameters");
            machine.dos.exitProgram(0);
        }
        if (args.size() == 1) {
            if (args[0] == "e") {
                game->display.egaOnly = 1;
            } else if (args[0] == "v") {
                game->display.egaOnly = 0;
            } else {
                machine.dos.printLine("Invalid parameter");
                machine.dos.printLine("");
                machine.dos.printLine("Supported: v - VGA / MCGA 16 / 256 colors");
                machine.dos.printLine("           e - EGA 16 colors");
                machine.dos.exitProgram(0);
            }
        }
        installKeyboard(*game);
        game->keyboard.controlByte = 0;
        installTimer(*game);
        game->sound.musicOn = 0;
        game->sound.musicMode = kMusicSilence;
        game->counters.soundSetting = 1;
        applySoundSetting(*game);
        machine.dos.printLine("WAIT A MONENT ...");
        game->display.drawPage = 0;
        game->display.shadowColour = 7;
        silence(*game);
        // The timer chip runs at 1193182 Hz, so this divisor gives about 31 interrupts a second
        // instead of the standard 18.2.
        setTimerDivisor(*game, 38400);
        ObjectRecord shot;
        shot.x = 10;
        shot.hitPoints = 1;
        shot.tick = 10;
        shot.frame = 9;
        shot.width = 10;
        shot.height = 10;
        // Player shots are numbered from 1; each slot gets its own copy of the record.
        for (int i = 1; i <= 3; ++i) game->world.playerShots.slot[i] = shot;
        initTemplates(*game);
        scatterStars(*game);
        game->world.shotSprite = 9;

        showcase(*game);

        restoreSystem(*game);
        machine.dos.printLine("THANKS FOR PLAYING \"KRAVENTOLIMUS ZANDORK\" !!!");
        machine.delayMs(1000);
        // Throws ProgramExit, caught just below; the machine must already be restored, since that
        // handler only returns the code.
        machine.dos.exitProgram(0);
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (...) {
        // A host ending the run early: the machine is still given back as it was.
        restoreSystem(*game);
        throw;
    }
}

}  // namespace zk
