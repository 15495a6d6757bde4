#pragma once
#include <cstdint>

namespace zk {

// Everything that touches the modelled hardware pays for it in emulated time; the
// machine services timer ticks, refreshes and host polls as the clock passes them.
class TimeSink {
public:
    virtual ~TimeSink() = default;
    virtual void spend(int64_t ns) = 0;
    virtual int64_t now() const = 0;
    // Counts every port access, so tests can prove that a routine touched no port.
    virtual void notePortAccess() = 0;
};

}  // namespace zk
