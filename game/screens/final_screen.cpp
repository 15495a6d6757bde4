// The closing screen: the picture, the total time and the credits.

#include "game/screens/final_screen.h"

#include <string>

#include "game/display/palette.h"
#include "game/display/text.h"
#include "game/display/video.h"
#include "game/images/ilbm.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/exits.h"
#include "game/state/game.h"

namespace zk {

namespace {

// Every credit line relative to the scroll position y; drawing clips them to the play
// area, so they come in from below it and leave at its top.
void drawCredits(Game& game, int16_t y) {
    auto at = [y](int dy) { return static_cast<int16_t>(y + dy); };
    drawShadowText(game, "kraventolimus", 107, at(-40), 0, 7);
    drawBigText(game, "ZANDORK", at(-30));
    drawBigText(game, "GAME PROGRAMMED BY", y);
    drawBigText(game, "N[VELTRIM", at(30));
    drawBigText(game, "R[ZORLUMBAXE", at(60));
    drawBigText(game, "T[MIRQUEL", at(90));
    drawBigText(game, "GAME DESIGN BY", at(130));
    drawBigText(game, "E[PELDAX", at(160));
}

void showTotalTime(Game& game) {
    const uint32_t total = game.counters.totalTime;
    const auto x =
        static_cast<int16_t>((320 - 16 * static_cast<int>(std::to_string(total).size())) / 2);
    drawBigNumber(game, total, static_cast<int16_t>(x + 3), 66, false);
    drawBigNumber(game, total, x, 63, true);
}

}  // namespace

void finalScreen(Game& game) {
    DisplayState& d = game.display;
    game.screen = "final";
    loadPalette(game, "Final.lbm");
    setBlackPalette(game);
    game.sound.musicPosition = 1;
    d.drawPage = kPictureScratch;
    loadIlbm(game, "final.lbm");
    d.drawPage = 0;
    copyBackground(game, kPictureScratch);
    setDisplayStart(game, 0);
    fadeIn(game);
    game.counters.soundSetting = 3;
    applySoundSetting(game);
    d.shadowColour = 0;
    game.sound.tempoA = 1.0;
    game.sound.musicMode = kMusicTuneA;
    drawBigText(game, "YOU COMPLETE GAME", 1);
    drawBigText(game, "TOTAL TIME", 30);
    showTotalTime(game);
    waitKeyOrQuit(game);
    while (readControlByte(game) != 0) {
    }

    int16_t y = 220;
    do {
        d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
        copyBackground(game, kPictureScratch);
        y = static_cast<int16_t>(y - 1);
        drawCredits(game, y);
        setDisplayStart(game, d.drawPage);
        waitRetrace(game);
    } while (readControlByte(game) == 0 && y >= -300);

    // No copy: this page still holds the frame drawn two frames before.
    d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
    if (readControlByte(game) == 0) drawBigText(game, "THE END", 3);
    setDisplayStart(game, d.drawPage);
    while (readControlByte(game) == 0) {
    }
    game.sound.musicMode = kMusicSilence;
    fadeOut(game);
}

}  // namespace zk
