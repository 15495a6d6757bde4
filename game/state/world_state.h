#pragma once
// The state of a mission: the player, the five pools and the templates, the view over
// the map, the map's cells and scripts, and the stars.

#include <array>
#include <cstdint>

#include "game/state/object_record.h"

namespace zk {

inline constexpr int kTemplateCount = 23;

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

inline constexpr int kCells = 320;

struct MissionMap {
    std::array<uint8_t, kCells + 1> cellBlock{};
    std::array<uint8_t, kCells + 1> cellShotDirs{};
    std::array<int8_t, kCells + 1> cellHitPoints{};
    std::array<uint8_t, kCells + 1> cellRate{};
    std::array<uint8_t, kCells + 1> cellShotSpeed{};
    std::array<uint8_t, kCells + 1> cellMissile{};
    std::array<uint8_t, kCells + 1> cellShotTemplate{};
    std::array<uint16_t, kCells + 1> cellLink{};
    std::array<std::array<int8_t, 41>, kCells + 1> flightScripts{};
};

inline constexpr int kStarCount = 20;

// Twenty stars that shine through the black parts of the map.
struct Stars {
    std::array<uint16_t, kStarCount + 1> starX{};  // indexed 1..20
    std::array<uint8_t, kStarCount + 1> starY{};
};

}  // namespace zk
