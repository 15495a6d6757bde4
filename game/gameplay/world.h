#pragma once
// The shared state of a mission: the player, the five pools, the templates and the
// view over the map.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/gameplay/object_record.h"

namespace zk {

struct Game;

inline constexpr int kTemplateCount = 23;

// What the player is told when a target falls or a bomb clears the sky, drawn at random.
inline constexpr std::array<std::string_view, 5> kPraiseTexts = {
    "NOT BAD !", "NICE JOB !", "GOOD SKILL ! ", "NICE SHOOT !", "GOOD JOB !"};

struct World {
    ObjectRecord player;  // its tick is the frame counter
    Pool<3, 0> playerShots;
    Pool<50, 1> enemyShots;
    Pool<10, 1> enemies;
    Pool<10, 1> explosions;
    Pool<5, 1> pickups;
    std::array<ObjectRecord, kTemplateCount> objectTemplates{};

    uint16_t scrollOffset = 0;
    int32_t viewLine = 0;
    int16_t linesAboveMap = 0;
    uint8_t lastControl = 0;
    uint16_t shotSprite = 0;
    uint8_t reloadTimer = 0;
    uint8_t gunLevel = 0;
    uint8_t playerVisible = 0;
    uint8_t spawnTick = 0;
    std::array<uint8_t, 321> cellCooldown{};
};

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
