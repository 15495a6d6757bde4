#pragma once
// The PC the game was written for, as a small exact model: video adapter, timer and
// speaker, keyboard controller, interrupt controller and vectors, DOS and BIOS
// services, and an emulated clock that every access advances.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "machine/clock.h"
#include "machine/dos.h"
#include "machine/host.h"
#include "machine/interrupts.h"
#include "machine/keyboard_controller.h"
#include "machine/pit.h"
#include "machine/vga.h"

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
    // Takes the adapter, the directory DOS serves and the pace; leaves the text mode set,
    // the BIOS handlers in vectors 08h and 09h, no host and time 0.
    explicit Machine(MachineConfig config = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- time -----------------------------------------------------------------
    // Lets time pass and services whatever falls due, keys included.
    void spend(int64_t ns) {
        clock.serviceSoon();
        clock.spend(ns);
    }
    // Emulated time in nanoseconds, and the port accesses made so far.
    int64_t now() const { return clock.now(); }
    uint64_t portAccesses() const { return clock.portAccesses(); }
    // The busy wait of the runtime library: ms milliseconds pass, every tick and host
    // poll inside them serviced on time.
    void delayMs(uint32_t ms);
    // The host called at each refresh, flip and poll from now on (null: none); the
    // machine does not own it.
    void attachHost(Host* host) { host_ = host; }
    Host* host() const { return host_; }
    // Paces flips by time (0: unpaced); ends a pace by refreshes.
    void setFlipInterval(int64_t ns) {
        config_.flipIntervalNs = ns;
        config_.refreshesPerFlip = 0;
    }
    // Paces flips by the modelled display: each page shown for n refreshes (0: by time).
    void setRefreshesPerFlip(int n) { config_.refreshesPerFlip = n; }
    // The pace in force: refreshes a page (0: paced by time), and the time between flips.
    int refreshesPerFlip() const { return config_.refreshesPerFlip; }
    int64_t flipIntervalNs() const { return config_.flipIntervalNs; }
    // Page flips written so far, and how many of them the display had taken at its last
    // retrace (a flip overwritten before a retrace is never shown).
    uint64_t flipsWritten() const { return flipsWritten_; }
    uint64_t flipsLatched() const { return flipsLatched_; }

    // --- interrupts -------------------------------------------------------------
    // CLI: interrupts wait until STI; a page flip's pace waits with them.
    void disableInterrupts();
    // STI: runs a pace that waited, then delivers every interrupt that is pending.
    void enableInterrupts();
    bool interruptsEnabled() const { return interruptFlag_; }
    // DOS function 35h: the vector now in place for interrupt n.
    InterruptVector getVector(uint8_t n);
    // DOS function 25h: installs vector for interrupt n; the next one delivered runs it.
    void setVector(uint8_t n, InterruptVector vector);
    // Vector n as it stands, free of cost (tests, hosts).
    const InterruptVector& vector(uint8_t n) const { return vectors_[n]; }
    // A far address no other handler has, for a vector the program installs.
    uint32_t newHandlerAddress() { return nextAddress_ += 0x10; }
    // OUT 20h to the interrupt controller: command 20h ends the interrupt in service.
    void endOfInterrupt(uint8_t command);
    // End-of-interrupt commands seen so far, and the ticks the BIOS timer handler counted.
    int endOfInterrupts() const { return eoiCount_; }
    uint32_t biosTickCount() const { return biosTicks_; }

    // --- ports that are not the video adapter's --------------------------------
    // IN 60h: the scan code in the keyboard's output buffer, which it empties.
    uint8_t readKeyboardData();
    // IN and OUT 61h: the speaker gate and data bits, and the keyboard acknowledge.
    uint8_t readPort61() { return pit.readPort61(); }
    void writePort61(uint8_t v) { pit.writePort61(v); }

    // --- BIOS ---------------------------------------------------------------------
    // Interrupt 10h, AH = 00h: sets a video mode, as Vga::biosSetMode.
    void biosSetMode(uint8_t mode) { vga.biosSetMode(mode); }
    // Interrupt 10h, AX = 1A00h: returns AL (1Ah when the function exists).
    uint8_t biosReadDisplayCombination();
    // A word of the BIOS data area (segment 0040h), free of cost: only 63h, the CRT
    // controller's port, is known; any other reads 0.
    uint16_t biosDataWord(uint16_t offset) const;
    // Interrupt 16h, AH = 01h: true when the type-ahead buffer holds a key.
    bool biosKeyWaiting();
    // Interrupt 16h, AH = 00h: waits, servicing events, for a key and takes it from the
    // buffer: scan code << 8 | character.
    uint16_t biosReadKey();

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
