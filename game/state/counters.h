#pragma once
// The game counters and the message line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk {

struct Game;

inline constexpr size_t kMessageMax = 30;

struct Counters {
    uint8_t mission = 0;
    uint8_t lastMission = 0;
    uint8_t credits = 0;
    int16_t ships = 0;
    uint8_t soundSetting = 0;
    uint16_t timePoints = 0;
    uint32_t totalTime = 0;
    uint16_t targetsLeft = 0;
    std::string messageText;
    uint8_t messageTimer = 0;
    uint8_t messageOn = 0;
    uint16_t invisibleTimer = 0;
    uint16_t superGunTimer = 0;
    double fadeFactor = 1.0;
    std::array<uint16_t, 11> bestTimes{};  // indexed 1..10
};

// Stores a message: the text cut to 30 characters, its frames, and the flag.
void showMessage(Game& game, std::string_view text, uint8_t frames);

}  // namespace zk
