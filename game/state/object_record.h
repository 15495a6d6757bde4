#pragma once
// Everything that moves in a mission is an ObjectRecord, kept in fixed pools.

#include <array>
#include <cstdint>

namespace zk {

struct ObjectRecord {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t animPeriod = 0;
    int16_t step = 0;
    int16_t script = 0;
    uint8_t hitPoints = 0;
    uint8_t turnCW = 0;
    uint8_t turnCCW = 0;
    uint8_t scriptPos = 0;
    int16_t vx = 0;
    int16_t vy = 0;
    uint16_t tick = 0;
    uint8_t firstFrame = 0;
    uint8_t lastFrame = 0;
    uint8_t frame = 0;
    uint8_t width = 0;
    uint8_t height = 0;
};

// Slots 1..N are the pool; slot N+1, where there is one, takes what a full pool cannot.
// Index 0 is never used.
template <int N, int Spare>
struct Pool {
    static constexpr int kSize = N;
    std::array<ObjectRecord, N + Spare + 1> slot{};
    std::array<uint8_t, N + Spare + 1> active{};
};

}  // namespace zk
