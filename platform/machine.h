#pragma once
// The PC the game was written for, as a small exact model: video adapter, timer and
// speaker, keyboard controller, interrupt controller and vectors, DOS and BIOS
// services, and an emulated clock that every access advances.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/keyboard_controller.h"
#include "platform/pit.h"
#include "platform/vga.h"

namespace zk {

struct MachineConfig {
    bool ega = false;  // an EGA, which has no DAC and does not know the VGA BIOS calls
    std::filesystem::path directory = ".";
    // Shortest time between two page flips; 0 lets the program run unpaced.
    int64_t flipIntervalNs = 0;
    // Above 0, the modelled display paces the program instead: every page is shown for
    // this many of its refreshes, counted from the retrace that first shows it.
    int refreshesPerFlip = 0;
};

class Machine final : private Clock::Owner {
  public:
    explicit Machine(MachineConfig config = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- time -----------------------------------------------------------------
    // Lets time pass and services whatever falls due, keys included.
    void spend(int64_t ns) {
        clock.serviceSoon();
        clock.spend(ns);
    }
    int64_t now() const { return clock.now(); }
    uint64_t portAccesses() const { return clock.portAccesses(); }
    void delayMs(uint32_t ms);  // the busy wait of the runtime library
    void attachHost(Host* host) { host_ = host; }
    Host* host() const { return host_; }
    // Paces flips by time (0: unpaced); ends a pace by refreshes.
    void setFlipInterval(int64_t ns) {
        config_.flipIntervalNs = ns;
        config_.refreshesPerFlip = 0;
    }
    // Paces flips by the modelled display: each page shown for n refreshes (0: by time).
    void setRefreshesPerFlip(int n) { config_.refreshesPerFlip = n; }
    int refreshesPerFlip() const { return config_.refreshesPerFlip; }
    int64_t flipIntervalNs() const { return config_.flipIntervalNs; }
    // Page flips written so far, and how many of them the display had taken at its last
    // retrace (a flip overwritten before a retrace is never shown).
    uint64_t flipsWritten() const { return flipsWritten_; }
    uint64_t flipsLatched() const { return flipsLatched_; }

    // --- interrupts -------------------------------------------------------------
    void disableInterrupts();  // CLI
    void enableInterrupts();   // STI
    bool interruptsEnabled() const { return interruptFlag_; }
    InterruptVector getVector(uint8_t n);               // DOS function 35h
    void setVector(uint8_t n, InterruptVector vector);  // DOS function 25h
    const InterruptVector& vector(uint8_t n) const { return vectors_[n]; }
    uint32_t newHandlerAddress() { return nextAddress_ += 0x10; }
    void endOfInterrupt(uint8_t command);  // OUT 20h
    int endOfInterrupts() const { return eoiCount_; }
    uint32_t biosTickCount() const { return biosTicks_; }

    // --- ports that are not the video adapter's --------------------------------
    uint8_t readKeyboardData();  // IN 60h
    uint8_t readPort61() { return pit.readPort61(); }
    void writePort61(uint8_t v) { pit.writePort61(v); }

    // --- BIOS ---------------------------------------------------------------------
    void biosSetMode(uint8_t mode) { vga.biosSetMode(mode); }
    // Interrupt 10h, AX = 1A00h: returns AL (1Ah when the function exists).
    uint8_t biosReadDisplayCombination();
    uint16_t biosDataWord(uint16_t offset) const;  // segment 0040h
    bool biosKeyWaiting();
    uint16_t biosReadKey();  // waits for a key

    Clock clock;
    Vga vga;
    Pit pit;
    KeyboardController keyboard;
    Dos dos;

  private:
    void serviceEvents() override;
    void deliverPending();
    void scheduleNext();
    void deliver(uint8_t vector);
    void biosTimerHandler();
    void biosKeyboardHandler();
    void onStartAddressWritten(uint16_t start);
    void pace();
    void latchAtRetrace();

    MachineConfig config_;
    Host* host_ = nullptr;
    int64_t nextTick_ = 0;
    int64_t nextRefresh_ = 0;
    int64_t nextPoll_ = 0;
    int64_t lastFlip_ = -1;
    int64_t paceUntil_ = 0;
    // Pacing by refreshes: the retrace that showed the last paced page, and the one the
    // page waiting to be shown belongs to.
    int64_t shownRetrace_ = -1;
    int64_t flipRetrace_ = 0;
    bool flipWaiting_ = false;
    // Retrace starts the program had seen by itself at the last flip.
    uint64_t retracesSeenAtFlip_ = 0;
    uint64_t flipsWritten_ = 0;
    uint64_t flipsLatched_ = 0;
    bool pacePending_ = false;
    bool interruptFlag_ = true;
    bool inHandler_ = false;
    bool servicing_ = false;
    bool irq0Pending_ = false;
    bool irq1Pending_ = false;
    int eoiCount_ = 0;
    uint32_t biosTicks_ = 0;
    uint32_t nextAddress_ = 0x10000;
    std::array<InterruptVector, 256> vectors_{};
};

}  // namespace zk
