#include "machine/machine.h"

#include <algorithm>

#include "machine/costs.h"

namespace zk {

namespace {

// Sets a flag for the length of a scope, and clears it however the scope is left.
class FlagScope {
  public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
};

constexpr uint32_t kBiosTimerAddress = 0xF000FEA5;
constexpr uint32_t kBiosKeyboardAddress = 0xF000E987;

// The ASCII a key gives in the BIOS buffer, for the keys that matter to the demo.
uint8_t asciiOf(uint8_t scan) {
    switch (scan) {
        case 0x01:
            return 0x1B;
        case 0x1C:
            return 0x0D;
        case 0x39:
            return 0x20;
        default:
            return 0;
    }
}

}  // namespace

Machine::Machine(MachineConfig config)
    : clock(*this),
      vga(clock, config.ega),
      pit(clock),
      dos(clock, config.directory),
      config_(std::move(config)) {
    vectors_[0x08] = {kBiosTimerAddress, [this] { biosTimerHandler(); }};
    vectors_[0x09] = {kBiosKeyboardAddress, [this] { biosKeyboardHandler(); }};
    vga.onStartAddressWritten = [this](uint16_t start) { onStartAddressWritten(start); };
    // A control word and a new count restart channel 0: the next tick is a whole new
    // period away.
    pit.onChannel0Loaded = [this] {
        nextTick_ = clock.now() + pit.tickPeriodNs();
        scheduleNext();
    };
    nextTick_ = pit.tickPeriodNs();
    nextRefresh_ = vga.refreshPeriodNs();
    nextPoll_ = costs::kHostPollNs;
    clock.setNextEvent(std::min({nextTick_, nextRefresh_, nextPoll_}));
    vga.biosSetMode(0x03);
}

void Machine::serviceEvents() {
    if (servicing_) return;  // a host callback that touches the machine does not recurse
    {
        // A host may end the run by throwing from a callback; the machine stays usable.
        FlagScope busy(servicing_);
        for (;;) {
            int64_t next = std::min({nextTick_, nextRefresh_, nextPoll_});
            if (next > clock.now()) break;
            if (next == nextTick_) {
                irq0Pending_ = true;
                nextTick_ += pit.tickPeriodNs();
            } else if (next == nextRefresh_) {
                latchAtRetrace();
                nextRefresh_ += vga.refreshPeriodNs();
                if (host_) host_->onRefresh(*this);
            } else {
                nextPoll_ += costs::kHostPollNs;
                if (host_) host_->poll(*this);
            }
        }
    }
    if (keyboard.loadNext()) irq1Pending_ = true;
    deliverPending();
    scheduleNext();
}

void Machine::scheduleNext() {
    int64_t next = std::min({nextTick_, nextRefresh_, nextPoll_});
    // Something still waiting to be delivered is looked at again at the next access.
    bool waiting = keyboard.hasIncoming() || irq0Pending_ || irq1Pending_;
    if (waiting && interruptFlag_ && !inHandler_) next = clock.now();
    clock.setNextEvent(next);
}

void Machine::deliverPending() {
    while (interruptFlag_ && !inHandler_ && (irq0Pending_ || irq1Pending_)) {
        if (irq0Pending_) {
            irq0Pending_ = false;
            deliver(0x08);
        } else {
            irq1Pending_ = false;
            deliver(0x09);
        }
        if (keyboard.loadNext()) irq1Pending_ = true;
    }
}

void Machine::deliver(uint8_t n) {
    struct Frame {
        Machine& m;
        bool savedFlag;
        ~Frame() {
            m.interruptFlag_ = savedFlag;  // IRET, also when the program ends inside
            m.inHandler_ = false;
        }
    } frame{*this, interruptFlag_};
    inHandler_ = true;
    interruptFlag_ = false;  // the CPU clears IF on the way in
    clock.advanceTo(clock.now() + costs::kInterruptEntryNs);
    InterruptVector v = vectors_[n];  // a handler may replace its own vector
    if (v.handler) v.handler();
}

void Machine::delayMs(uint32_t ms) {
    // Step through the wait so every tick and poll inside it is serviced on time.
    int64_t end = clock.now() + static_cast<int64_t>(ms) * 1'000'000;
    while (clock.now() < end) spend(std::min<int64_t>(end - clock.now(), costs::kHostPollNs));
}

void Machine::disableInterrupts() {
    interruptFlag_ = false;
    clock.spend(costs::kInterruptFlagNs);
}

void Machine::enableInterrupts() {
    interruptFlag_ = true;
    if (pacePending_ && !inHandler_) pace();
    spend(costs::kInterruptFlagNs);  // whatever waited for this is delivered now
}

InterruptVector Machine::getVector(uint8_t n) {
    spend(costs::kServiceCallNs);
    return vectors_[n];
}

void Machine::setVector(uint8_t n, InterruptVector vector) {
    spend(costs::kServiceCallNs);
    vectors_[n] = std::move(vector);
}

void Machine::endOfInterrupt(uint8_t command) {
    clock.notePortAccess();
    clock.advanceTo(clock.now() + costs::kPortNs);
    if (command == 0x20) ++eoiCount_;
}

uint8_t Machine::readKeyboardData() {
    clock.notePortAccess();
    clock.advanceTo(clock.now() + costs::kPortNs);
    return keyboard.readData();
}

uint8_t Machine::biosReadDisplayCombination() {
    spend(costs::kServiceCallNs);
    // An EGA BIOS does not know the call and leaves AL as it was (00h).
    return vga.isEga() ? 0x00 : 0x1A;
}

uint16_t Machine::biosDataWord(uint16_t offset) const {
    if (offset == 0x63) return 0x3D4;  // CRT controller port of a colour adapter
    return 0;
}

bool Machine::biosKeyWaiting() {
    spend(costs::kServiceCallNs);
    return !keyboard.biosBuffer().empty();
}

uint16_t Machine::biosReadKey() {
    while (keyboard.biosBuffer().empty()) spend(costs::kHostPollNs);
    uint16_t key = keyboard.biosBuffer().front();
    keyboard.biosBuffer().pop_front();
    return key;
}

void Machine::biosTimerHandler() {
    ++biosTicks_;
    endOfInterrupt(0x20);
}

void Machine::biosKeyboardHandler() {
    uint8_t code = readKeyboardData();
    // The BIOS keeps make codes of ordinary keys; prefixes and releases give none, and
    // the shift and toggle keys (Shift, Ctrl, Alt, Caps, Num and Scroll Lock) only change
    // its shift state: on their own they store no key.
    const bool shiftOrToggle = code == 0x2A || code == 0x36 || code == 0x1D || code == 0x38 ||
                               code == 0x3A || code == 0x45 || code == 0x46;
    if (code != 0xE0 && code != 0xE1 && !(code & 0x80) && !shiftOrToggle) {
        auto& buffer = keyboard.biosBuffer();
        if (buffer.size() < 15)
            buffer.push_back(static_cast<uint16_t>((code << 8) | asciiOf(code)));
    }
    uint8_t p61 = pit.port61();
    pit.writePort61(static_cast<uint8_t>(p61 | 0x80));
    pit.writePort61(p61);
    keyboard.noteAcknowledge();
    endOfInterrupt(0x20);
}

void Machine::latchAtRetrace() {
    // A paced page waits for its own retrace: the one before still shows the last page,
    // for the whole number of refreshes the pace gives it.
    if (flipWaiting_ && nextRefresh_ < flipRetrace_) return;
    if (flipWaiting_) {
        flipWaiting_ = false;
        shownRetrace_ = nextRefresh_;
    }
    if (flipsLatched_ != flipsWritten_) shownRetrace_ = nextRefresh_;
    vga.latchStartAddress();
    flipsLatched_ = flipsWritten_;
}

void Machine::onStartAddressWritten(uint16_t start) {
    ++flipsWritten_;
    // A program that waited for a retrace since its last flip keeps time with the display
    // by itself (the credits, the results): a pace on top would make each of its pages
    // wait twice, so its flips are left to its own waits.
    const bool selfTimed = vga.retraceStartsSeen() != retracesSeenAtFlip_;
    retracesSeenAtFlip_ = vga.retraceStartsSeen();
    if (selfTimed) {
        lastFlip_ = clock.now();
    } else if (config_.refreshesPerFlip > 0) {
        // Frame pacing for modern machines. The flip is written with interrupts off; the
        // wait happens once they are back on, so the timer keeps its rate whatever the pace.
        // Shown at the retrace a whole number of refreshes after the last page's, or at
        // the next one when the program comes late: counted on the retraces themselves,
        // so the pace never drifts from the display.
        const int64_t due = shownRetrace_ >= 0
                                ? shownRetrace_ + config_.refreshesPerFlip * vga.refreshPeriodNs()
                                : nextRefresh_;
        flipRetrace_ = std::max(due, nextRefresh_);
        flipWaiting_ = true;
        paceUntil_ = flipRetrace_;
        pacePending_ = true;
        if (interruptFlag_) pace();
    } else if (config_.flipIntervalNs > 0) {
        paceUntil_ = lastFlip_ >= 0 ? lastFlip_ + config_.flipIntervalNs : clock.now();
        pacePending_ = true;
        if (interruptFlag_) pace();
    }
    if (host_) host_->onFlip(*this, start);
}

void Machine::pace() {
    pacePending_ = false;
    // Wait in steps so ticks and polls fall where they belong. A page paced by refreshes
    // is waited for until its retrace has shown it: the program then draws on the page
    // that has just gone out of sight, never on the one being shown.
    const bool early = clock.now() < paceUntil_;
    while (clock.now() < paceUntil_ || flipWaiting_)
        spend(std::max<int64_t>(1, std::min(paceUntil_ - clock.now(), costs::kHostPollNs)));
    // A pace by time counts from when the flip was due, not from when an interrupt
    // handler that ran over that moment let the wait end: no drift from a display
    // running at the same pace.
    lastFlip_ = early ? paceUntil_ : clock.now();
}

}  // namespace zk
