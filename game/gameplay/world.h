#pragma once
// What a mission's objects share: the templates, the free slots of the pools, explosions
// and debris, the box test and aiming at the ship (the pools themselves are state).

#include <array>
#include <cstdint>
#include <string_view>

#include "game/state/world_state.h"

namespace zk {

struct Game;

// What the player is told when a target falls or a bomb clears the sky, drawn at random.
inline constexpr std::array<std::string_view, 5> kPraiseTexts = {
    "NOT BAD !", "NICE JOB !", "GOOD SKILL ! ", "NICE SHOOT !", "GOOD JOB !"};

void initTemplates(Game& game);
uint8_t findFreeEnemyShot(const Game& game);
uint8_t findFreeEnemy(const Game& game);
uint8_t findFreeExplosion(const Game& game);
uint8_t findFreePickup(const Game& game);
void spawnExplosion(Game& game, int16_t x, int16_t y, bool withPlayerVelocity);
void spawnDebris(Game& game, int16_t x, int16_t y, int16_t vx, int16_t vy);
int8_t sign(int16_t n);

// Whether two boxes (position, width, height) overlap. Equal coordinates on either axis
// never count: the test is strict on both sides.
bool boxesOverlap(const ObjectRecord& a, const ObjectRecord& b);

// Gives a freshly placed missile or aimed shot its velocity towards the ship. Draws
// random(2) when the ship is close to straight above or below it and random(3) when it
// is close to level with it, in that order.
void aimAtPlayer(Game& game, ObjectRecord& shot);

}  // namespace zk
