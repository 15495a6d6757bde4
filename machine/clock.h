#pragma once
#include <cstdint>
#include <limits>

namespace zk {

// Emulated time. Everything that touches the modelled hardware pays for it here; when
// the clock passes the next scheduled event (a timer tick, a refresh, a host poll, a
// waiting key) the owner services it. The check is inline because it runs for every
// byte of video memory the game touches.
class Clock {
  public:
    class Owner {
      public:
        // Called when a spend reaches the next event; services what falls due and sets
        // the next event with setNextEvent.
        virtual void serviceEvents() = 0;

      protected:
        ~Owner() = default;
    };

    // Takes the owner that services events; starts at time 0 with no event scheduled.
    explicit Clock(Owner& owner) : owner_(owner) {}

    // Moves time on by ns, then has the owner service events if one has fallen due.
    void spend(int64_t ns) {
        now_ += ns;
        if (now_ >= nextEvent_) owner_.serviceEvents();
    }
    // Emulated time since the clock was made, in nanoseconds.
    int64_t now() const { return now_; }
    // Emulated time left before the next scheduled event falls due.
    int64_t untilNextEvent() const { return nextEvent_ - now_; }
    // Makes the next spend service events at once (a key arrived, interrupts enabled).
    void serviceSoon() { nextEvent_ = now_; }
    // The moment the next spend that reaches it services events (for the owner).
    void setNextEvent(int64_t at) { nextEvent_ = at; }
    // Moves time on to at, never back, without servicing anything: the time an interrupt
    // entry or a slow port takes, booked where no event may break in.
    void advanceTo(int64_t at) {
        if (at > now_) now_ = at;
    }

    // Counts every port access, so tests can prove that a routine touched no port. Costs
    // nothing: the port's own time is spent beside it.
    void notePortAccess() { ++portAccesses_; }
    // Port accesses noted since the clock was made.
    uint64_t portAccesses() const { return portAccesses_; }

  private:
    Owner& owner_;
    int64_t now_ = 0;
    int64_t nextEvent_ = std::numeric_limits<int64_t>::max();
    uint64_t portAccesses_ = 0;
};

}  // namespace zk
