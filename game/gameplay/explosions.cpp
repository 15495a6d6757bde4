// Explosions and debris: every one lives exactly ten frames, whatever its template
// says, with a tone that falls 30 Hz a frame and four sprites.

#include "game/gameplay/explosions.h"

#include "game/display/blitter.h"
#include "game/input_sound/sound.h"
#include "game/state/game.h"

namespace zk {

namespace {

constexpr uint8_t kLastExplosionSprite = 33;

int16_t i16(int32_t v) {
    return static_cast<int16_t>(v);
}

}  // namespace

void updateExplosions(Game& game) {
    World& w = game.world;
    for (int k = 1; k <= decltype(w.explosions)::kSize; ++k) {
        if (w.explosions.active[k] == 0) continue;
        ObjectRecord& e = w.explosions.slot[k];
        e.tick = static_cast<uint16_t>(e.tick + 1);
        // With several explosions the last one in slot order is heard; the tenth frame's
        // 0 Hz leaves the speaker alone.
        auto frequency = i16((20 - static_cast<int16_t>(e.tick)) * 30);
        soundEffect(game, static_cast<uint16_t>(frequency));
        // Drawn before the move: the first sight of it is where it was made.
        drawSprite(game, game.shipsBank, e.frame, e.x, e.y);
        e.x = i16(e.x + e.vx);
        e.y = i16(e.y + e.vy);
        e.y = i16(e.y - w.player.vy);
        if ((e.tick + 4) % 3 == 0) e.frame = static_cast<uint8_t>(e.frame + 1);
        if (e.frame > kLastExplosionSprite) w.explosions.active[k] = 0;
    }
}

}  // namespace zk
