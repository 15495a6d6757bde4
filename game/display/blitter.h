#pragma once
// Masked sprites and one-colour silhouettes at any pixel position, clipped to the play
// area (columns 0..319, lines 0..149 of the page at drawPage).

#include <cstdint>

#include "game/display/sprite_bank.h"

namespace zk {

struct Game;

// Both leave the graphics registers at rest (a silhouette leaves its colour in
// set/reset, which nothing relies on) and touch no port when nothing is visible. A
// record with no rows or columns draws nothing; so does one wider than kMaxSolidWidth
// bytes in drawSprite, which banks keep for silhouettes only.
void drawSprite(Game& game, const SpriteRecord& sprite, int16_t x, int16_t y);
void drawSilhouette(Game& game, const SpriteRecord& sprite, int16_t x, int16_t y);

// By bank and index; an index outside the bank draws nothing.
void drawSprite(Game& game, const SpriteBank& bank, int index, int16_t x, int16_t y);
void drawSilhouette(Game& game, const SpriteBank& bank, int index, int16_t x, int16_t y);

}  // namespace zk
