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
        virtual void serviceEvents() = 0;

      protected:
        ~Owner() = default;
    };

    explicit Clock(Owner& owner) : owner_(owner) {}

    void spend(int64_t ns) {
        now_ += ns;
        if (now_ >= nextEvent_) owner_.serviceEvents();
    }
    int64_t now() const { return now_; }
    // Emulated time left before the next scheduled event falls due.
    int64_t untilNextEvent() const { return nextEvent_ - now_; }
    // Makes the next spend service events at once (a key arrived, interrupts enabled).
    void serviceSoon() { nextEvent_ = now_; }
    void setNextEvent(int64_t at) { nextEvent_ = at; }
    void advanceTo(int64_t at) {
        if (at > now_) now_ = at;
    }

    // Counts every port access, so tests can prove that a routine touched no port.
    void notePortAccess() { ++portAccesses_; }
    uint64_t portAccesses() const { return portAccesses_; }

  private:
    Owner& owner_;
    int64_t now_ = 0;
    int64_t nextEvent_ = std::numeric_limits<int64_t>::max();
    uint64_t portAccesses_ = 0;
};

}  // namespace zk
