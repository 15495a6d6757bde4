// The player's ship: steering, the scroll limits, the gun and what its shots hit on
// the ground.

#include "game/gameplay/player.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "game/display/blitter.h"
#include "game/gameplay/world.h"
#include "game/input_sound/keyboard.h"
#include "game/input_sound/sound.h"
#include "game/state/counters.h"
#include "game/state/game.h"
#include "game/state/random.h"

namespace zk {

namespace {

constexpr uint8_t kArrowBits = kControlUp | kControlDown | kControlRight | kControlLeft;

struct Heading {
    uint8_t arrows;
    int16_t vx, vy;
    uint8_t frame;
    uint16_t shotSprite;
};

// Only these combinations steer; any other (Up + Down, Left + Right, three arrows)
// keeps the course.
constexpr std::array<Heading, 8> kHeadings = {{
    {0x01, 0, -3, 0, 9},
    {0x02, 0, 3, 1, 9},
    {0x04, 3, 0, 3, 8},
    {0x08, -3, 0, 2, 8},
    {0x05, 3, -3, 5, 10},
    {0x09, -3, -3, 4, 11},
    {0x0A, -3, 3, 7, 10},
    {0x06, 3, 3, 6, 11},
}};

constexpr uint16_t kScrollTop = 17080;
constexpr uint16_t kScrollTopReset = 17160;
constexpr uint16_t kScrollBottom = 57000;

uint8_t controlByte(Game& game) {
    return readControlByte(game);
}

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

uint16_t blockRowPage(int cell) {
    return static_cast<uint16_t>(20000 + 1280 * ((cell - 1) / 10));
}

int wreckedBlock(const Game& game) {
    return game.blocksBank.spriteCount - 2;
}

// Rounds n / 32 to the nearest integer, halves away from zero.
int32_t roundedRow(int32_t n) {
    return n >= 0 ? (n + 16) / 32 : -((16 - n) / 32);
}

void steer(Game& game) {
    World& w = game.world;
    uint8_t cb = controlByte(game);
    if ((cb & kArrowBits) == 0 || cb == w.lastControl) return;
    w.lastControl = cb;
    for (const Heading& h : kHeadings) {
        if (h.arrows != (cb & kArrowBits)) continue;
        w.player.vx = h.vx;
        w.player.vy = h.vy;
        w.player.frame = h.frame;
        w.shotSprite = h.shotSprite;
    }
}

// Tested before the move, so the ship may stand one step beyond a limit for a frame.
void applyLimits(Game& game) {
    World& w = game.world;
    ObjectRecord& p = w.player;
    if (w.scrollOffset < kScrollTop) {
        w.scrollOffset = kScrollTopReset;
        if (controlByte(game) & kControlUp) p.vy = -3;
    }
    if (w.scrollOffset > kScrollBottom) {
        w.scrollOffset = kScrollBottom;
        if (controlByte(game) & kControlDown) p.vy = 3;
    }
    if (p.x < 0) {
        p.x = 2;
        if (controlByte(game) & kControlLeft) p.vx = -3;
    }
    if (p.x > 305) {
        p.x = 305;
        if (controlByte(game) & kControlRight) p.vx = 3;
    }
}

void drawShip(Game& game) {
    World& w = game.world;
    ObjectRecord& p = w.player;
    game.display.shadowColour = 0;
    // An invisible ship still blinks, on even frames.
    if (w.playerVisible != 0 || game.frameCount() % 2 == 0) {
        drawSilhouette(game, game.shipsBank, p.frame, i16(p.x + 3), i16(p.y + 3));
        drawSprite(game, game.shipsBank, p.frame, p.x, p.y);
    }
    game.display.shadowColour = 7;
}

void fire(Game& game) {
    World& w = game.world;
    if (!(controlByte(game) & kControlFire) || w.reloadTimer != 0) return;
    for (int j = 1; j <= 3; ++j) {
        if (w.playerShots.active[j] != 0) continue;
        ObjectRecord& s = w.playerShots.slot[j];
        s.x = w.player.x;
        s.y = w.player.y;
        s.frame = static_cast<uint8_t>(w.shotSprite);
        s.vx = i16(3 * w.player.vx);
        s.tick = 0;
        s.vy = i16(3 * w.player.vy);
        w.playerShots.active[j] = 1;
        w.reloadTimer = 10;
        return;
    }
}

void placeView(Game& game) {
    World& w = game.world;
    w.linesAboveMap = w.scrollOffset <= 20000 ? i16((20000 - w.scrollOffset) / 40) : 0;
    w.viewLine = static_cast<int32_t>(w.scrollOffset / 40) - 500;
}

void drawShot(Game& game, const ObjectRecord& s) {
    game.display.shadowColour = 0;
    drawSilhouette(game, game.shipsBank, s.frame, i16(s.x + 3), i16(s.y + 3));
    game.display.shadowColour = game.world.gunLevel == 1 ? 7 : 14;
    drawSilhouette(game, game.shipsBank, s.frame, s.x, s.y);
    game.display.shadowColour = 7;
}

bool validCell(int c) {
    return c >= 1 && c <= kCells;
}

// A target of one or more cells whose master has just lost its last hit point.
void wreckLinkedTarget(Game& game, int m, int16_t x, int16_t y) {
    MissionMap& map = game.map;
    Counters& counters = game.counters;
    map.cellLink[m] = 0;
    showMessage(game, kPraiseTexts[random(game, 5)], 80);

    uint16_t savedPage = game.display.drawPage;
    game.display.drawPage = blockRowPage(m);
    drawSprite(game, game.blocksBank, wreckedBlock(game), i16(32 * ((m - 1) % 10)), 0);
    counters.targetsLeft -= 1;
    // The other parts lie at most two cells right and two block rows down.
    for (int d : {1, 2, 10, 11, 12, 20, 21, 22}) {
        if (d == 10 || d == 20) game.display.drawPage += 1280;
        int p = m + d;
        if (p > kCells || map.cellLink[p] != m) continue;
        counters.targetsLeft -= 1;
        drawSprite(game, game.blocksBank, wreckedBlock(game), i16(32 * ((p - 1) % 10)), 0);
        map.cellHitPoints[p] = 0;
        map.cellLink[p] = 0;
    }
    game.display.drawPage = savedPage;

    for (int i = 0; i < 10; ++i) {
        int16_t ex = i16(x - 50 + random(game, 100));
        int16_t ey = i16(y - 50 + random(game, 100));
        spawnExplosion(game, ex, ey, false);
    }
}

// Returns true when the shot is still to be drawn in this frame.
bool hitGround(Game& game, int j) {
    World& w = game.world;
    MissionMap& map = game.map;
    ObjectRecord& s = w.playerShots.slot[j];

    // Rounding the map line 8 above the shot to the nearest block row gives the row
    // that holds the line 8 below it.
    int32_t row = roundedRow(w.viewLine + s.y - 8);
    int cell = i16(10 * row + s.x / 32 + 1);
    // Over the black margins above and below the map the shot flies on unseen.
    if (!validCell(cell)) return false;

    // A link out of the map can only come from a damaged file; such a cell is taken
    // as unlinked rather than followed out of the arrays.
    int m = map.cellLink[cell];
    if (m != 0 && validCell(m)) {
        map.cellHitPoints[m] = static_cast<int8_t>(map.cellHitPoints[m] - w.gunLevel);
        spawnExplosion(game, s.x, s.y, false);
        w.playerShots.active[j] = 0;
        if (map.cellHitPoints[m] > 0) return true;  // the spent shot shows once more
        wreckLinkedTarget(game, m, s.x, s.y);
        return false;
    }

    if (map.cellHitPoints[cell] > 0) {
        spawnExplosion(game, s.x, s.y, false);
        uint16_t savedPage = game.display.drawPage;
        game.display.drawPage = blockRowPage(cell);
        map.cellHitPoints[cell] = static_cast<int8_t>(map.cellHitPoints[cell] - w.gunLevel);
        w.playerShots.active[j] = 0;
        if (map.cellHitPoints[cell] <= 0) {
            game.counters.targetsLeft -= 1;
            int16_t bx = i16(32 * (s.x / 32));
            drawSprite(game, game.blocksBank, wreckedBlock(game), bx, 0);
            spawnExplosion(game, bx, i16(s.y - 5), false);
            spawnExplosion(game, i16(bx + 20), i16(s.y - 5), false);
            spawnExplosion(game, bx, i16(s.y + 5), false);
            spawnExplosion(game, i16(bx + 20), i16(s.y + 5), false);
        }
        game.display.drawPage = savedPage;
        return false;
    }
    return true;
}

void updateShots(Game& game) {
    World& w = game.world;
    for (int j = 1; j <= 3; ++j) {
        if (w.playerShots.active[j] == 0) continue;
        ObjectRecord& s = w.playerShots.slot[j];
        s.tick += 1;
        // A falling whistle; the last shot in flight sets the tone.
        soundEffect(game, static_cast<uint16_t>(std::abs(30 - static_cast<int32_t>(s.tick)) * 20));
        s.x = i16(s.x + s.vx);
        s.y = i16(s.y + s.vy);
        s.y = i16(s.y - w.player.vy);
        if (s.x > 320 || s.x < 0 || s.y > 150 || s.y < 0) {
            w.playerShots.active[j] = 0;
            continue;
        }
        if (hitGround(game, j)) drawShot(game, s);
    }
}

}  // namespace

void updatePlayer(Game& game) {
    World& w = game.world;
    steer(game);
    applyLimits(game);
    if (w.reloadTimer > 0) w.reloadTimer -= 1;

    w.player.x = i16(w.player.x + w.player.vx);
    w.scrollOffset = static_cast<uint16_t>(w.scrollOffset + 40 * w.player.vy);
    game.frameCount() += 1;

    drawShip(game);
    fire(game);
    placeView(game);
    updateShots(game);
}

}  // namespace zk
