#pragma once
// How long things take on the machine we model: a 386-class PC with an ISA VGA card.
// All emulated time is in nanoseconds. These are the only numbers that decide how fast
// unpaced work (the title reveal, the bomb's tone sweep, a frame's drawing) runs, so
// they live here together and nowhere else.

#include <cstdint>

namespace zk::costs {

// One byte of display memory read or written over the ISA bus.
inline constexpr int64_t kVideoByteNs = 1'000;
// One IN or OUT to a register of the video adapter.
inline constexpr int64_t kVideoPortNs = 1'000;
// One colour component written to the DAC. The game works out every colour it sends
// there with software floating point (the brightness factors of its fades), and the
// model charges that work here, where it is always spent: the title's 256-colour fade
// then takes about half a second, as it did on a period machine.
inline constexpr int64_t kDacComponentNs = 40'000;
// One IN or OUT to the timer, the speaker gate, the keyboard or the interrupt
// controller, with the I/O delay such slow chips need. A tone sweep of a few thousand
// speaker updates then lasts some tens of milliseconds: an audible chirp, as on the
// original hardware.
inline constexpr int64_t kPortNs = 5'000;
// CLI or STI with the procedure call around them.
inline constexpr int64_t kInterruptFlagNs = 2'000;
// Entering and leaving an interrupt handler (the CPU's own work, not the handler's).
inline constexpr int64_t kInterruptEntryNs = 10'000;
// The game reading its ControlByte: a memory read, and a moment for keys to arrive.
inline constexpr int64_t kControlByteReadNs = 1'000;
// A DOS or BIOS service call.
inline constexpr int64_t kServiceCallNs = 20'000;

// The display: VGA 70.09 Hz with a 64 microsecond vertical sync, EGA 59.92 Hz with 191.
inline constexpr int64_t kVgaRefreshNs = 14'268'000;
inline constexpr int64_t kVgaVsyncNs = 64'000;
inline constexpr int64_t kEgaRefreshNs = 16'689'000;
inline constexpr int64_t kEgaVsyncNs = 191'000;

// The programmable interval timer's input clock.
inline constexpr int64_t kPitHz = 1'193'182;

// How often a host is asked for input and may present audio.
inline constexpr int64_t kHostPollNs = 2'000'000;

// The default pace of play is no time but a count: every page shown for two refreshes
// of the 70 Hz display (a time of 1/35 s would drift from them; see hosts/common/pacing).

}  // namespace zk::costs
