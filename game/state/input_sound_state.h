#pragma once
// What the two interrupt handlers keep: the ControlByte the keyboard handler sets, where
// the timer handler is in its tunes, and the vectors both replaced.

#include <cstdint>

#include "machine/interrupts.h"

namespace zk {

// The bits of the ControlByte, one a key.
inline constexpr uint8_t kControlUp = 0x01, kControlDown = 0x02, kControlRight = 0x04,
                         kControlLeft = 0x08, kControlFire = 0x10, kControlPause = 0x20,
                         kControlQuit = 0x40;

struct KeyboardState {
    uint8_t controlByte = 0;
    InterruptVector savedVector;
    bool installed = false;
    // Not the original's: when armed, the next read keeps the value it returned, so a
    // trace or a recording can say what a frame of play acted on.
    bool captureNextRead = false;
    uint8_t capturedRead = 0;
};

struct SoundState {
    uint8_t musicOn = 0;
    uint8_t effectsOn = 0;
    uint16_t musicMode = 0;
    uint16_t musicPosition = 0;
    int16_t noteTicks = 0;
    uint16_t notePart = 0;
    uint16_t currentNote = 0;
    double tempoA = 0.0;
    uint16_t tuneALength = 0;
    uint16_t tuneBLength = 0;
    InterruptVector savedVector;
    bool installed = false;
};

}  // namespace zk
