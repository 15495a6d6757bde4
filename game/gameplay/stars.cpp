// Twenty stars that shine through the black of the map and drift slower than it,
// so they seem to lie far below.

#include "game/gameplay/stars.h"

#include "game/display/blitter.h"
#include "game/gameplay/world.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

void scatterStars(Game& game) {
    Stars& stars = game.stars;
    for (int i = 1; i <= kStarCount; ++i) {
        stars.starX[i] = random(game, 320);
        stars.starY[i] = static_cast<uint8_t>(random(game, 140));
    }
}

void drawStars(Game& game) {
    Stars& stars = game.stars;
    Vga& vga = game.machine.vga;
    uint16_t savedColour = game.display.shadowColour;
    game.display.shadowColour = 7;
    const int starSprite = game.shipsBank.spriteCount - 1;
    for (int i = 1; i <= kStarCount; ++i) {
        // A star shows only where its whole byte of 8 pixels is black; reading the
        // planes one by one lets the first lit plane end the test.
        uint16_t at =
            static_cast<uint16_t>(game.display.drawPage + 40 * stars.starY[i] + stars.starX[i] / 8);
        bool black = true;
        for (uint8_t plane = 0; plane < 4 && black; ++plane) {
            vga.setReadMapSelect(plane);
            if (vga.read(at) != 0) black = false;
        }
        if (black)
            drawSilhouette(game, game.shipsBank, starSprite, static_cast<int16_t>(stars.starX[i]),
                           static_cast<int16_t>(stars.starY[i]));
        // Wrapped after drawing: a star at line 1 or 2 shows there once more.
        if (stars.starY[i] < 3) stars.starY[i] = 149;
        if (stars.starY[i] > 149) stars.starY[i] = 3;
    }
    game.display.shadowColour = savedColour;
}

void driftStars(Game& game) {
    Stars& stars = game.stars;
    int s = sign(game.world.player.vy);
    // Odd stars drift twice as fast as even ones: two layers of depth.
    for (int i = 1; i <= kStarCount; ++i)
        stars.starY[i] = static_cast<uint8_t>(stars.starY[i] - s * (i % 2 + 1));
}

}  // namespace zk
