// The pause panel, opened from the frame of play with Enter.

#include "game/screens/pause_panel.h"

#include <string>

#include "game/display/text.h"
#include "game/display/video.h"
#include "game/gameplay/stars.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"

namespace zk {

namespace {

// Drawing goes to the page not on show: drawPage swaps between 0 and kPage1, so it must hold one
// of the two on entry. The fresh background wipes the panel drawn there before.
void flipAndCopy(Game& game) {
    DisplayState& d = game.display;
    d.drawPage = static_cast<uint16_t>(kPage1 - d.drawPage);
    copyBackground(game, game.world.scrollOffset);
    drawStars(game);
}

// The panel while it grows or shrinks: s is its left byte column, h its half-height.
void drawBoxes(Game& game, int16_t s, int16_t h) {
    // The width keeps the panel centred on column 20: s = 15 gives 10 columns, 15 to 24.
    const auto width = static_cast<int16_t>((20 - s) * 2);
    // This box lies eight lines lower and is drawn first, so the next one covers all but its lower
    // edge.
    drawFramedBox(game, s, static_cast<int16_t>(78 - h), width, static_cast<int16_t>(78 + h), 0, 0);
    drawFramedBox(game, s, static_cast<int16_t>(70 - h), width, static_cast<int16_t>(70 + h), 7, 6);
}

void drawOpenPanel(Game& game) {
    const Counters& c = game.counters;
    drawFramedBox(game, 11, 38, 20, 118, 0, 0);
    drawFramedBox(game, 10, 30, 20, 110, 7, 6);
    drawShadowText(game, "GAME PAUSED", 120, 32, 0, 14);
    drawShadowText(game, "TIME REMAIN:  " + std::to_string(c.timePoints), 90, 45, 0, 7);
    drawShadowText(game, "TOTAL TIME:   " + std::to_string(c.totalTime), 90, 55, 0, 7);
    drawShadowText(game, "CREDITS:  " + std::to_string(c.credits), 90, 65, 0, 7);
    drawShadowText(game, "SOUND VALUE:    " + std::to_string(c.soundSetting), 90, 80, 0, 7);
    drawShadowText(game, "CHANGE VALUE { & }", 88, 90, 0, 14);
}

// A value above 63 has the Quit bit, 0x40, or a higher one set.
bool closes(uint8_t control) {
    return (control & kControlFire) || (control & kControlPause) || control > 63;
}

// Each read lets time pass, so the keyboard handler can clear the bits while this loops.
void waitForRelease(Game& game) {
    while (readControlByte(game) != 0) {
    }
}

}  // namespace

void pausePanel(Game& game) {
    Counters& c = game.counters;
    game.screen = "pause";
    game.sound.musicMode = kMusicSilence;
    game.sound.effectsOn = 1;
    // The Enter that opened the panel would otherwise close it at once.
    waitForRelease(game);

    int16_t s = 19;
    int16_t h = 2;
    // Nine frames, s from 19 to 11: h climbs from 2 to 30 and the tone from 100 to 900.
    while (s != 10) {
        flipAndCopy(game);
        drawBoxes(game, s, h);
        if (h < 30) h = static_cast<int16_t>(h + 4);
        soundEffect(game, static_cast<uint16_t>((20 - s) * 100));
        s = static_cast<int16_t>(s - 1);
        setDisplayStart(game, game.display.drawPage);
    }

    for (;;) {
        flipAndCopy(game);
        drawOpenPanel(game);
        const uint8_t before = c.soundSetting;
        // The setting stays within 0 to 3; the panel just drawn still has the old value, and the
        // next pass draws the new one.
        if ((readControlByte(game) & kControlLeft) && c.soundSetting > 0) --c.soundSetting;
        if ((readControlByte(game) & kControlRight) && c.soundSetting < 3) ++c.soundSetting;
        if (c.soundSetting != before) game.soundChosen = true;
        // A held key holds the panel, so a held arrow changes the setting only once.
        for (;;) {
            const uint8_t control = readControlByte(game);
            if (control == 0 || closes(control)) break;
        }
        setDisplayStart(game, game.display.drawPage);
        if (closes(readControlByte(game))) break;
    }

    // The closing key must be up before play reads the keys again.
    waitForRelease(game);
    s = 10;
    h = 28;
    while (s != 19) {
        flipAndCopy(game);
        drawBoxes(game, s, h);
        if (h > 0) h = static_cast<int16_t>(h - 4);
        soundEffect(game, static_cast<uint16_t>((20 - s) * 100));
        s = static_cast<int16_t>(s + 1);
        setDisplayStart(game, game.display.drawPage);
    }
    game.sound.musicMode = kMusicTuneB;
    applySoundSetting(game);
}

}  // namespace zk
