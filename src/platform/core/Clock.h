#pragma once

#include "platform/core/Date.h"

#include <cstdint>

namespace tarvello::platform {

// The wall clock (stored dates) and a monotonic uptime (intervals and timeouts), kept apart so
// that setting the wall clock back never stalls a timer. The installed scheduler owns the clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    virtual std::uint64_t uptimeNanoseconds() const = 0;

    double uptime() const { return static_cast<double>(uptimeNanoseconds()) / 1e9; }

    // The clock of the installed scheduler.
    static Clock& current();
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    std::uint64_t uptimeNanoseconds() const override;
};

std::uint64_t nanosecondsFromSeconds(double seconds);
// A moment plus a span, held at the largest uptime instead of wrapping back to the start.
std::uint64_t addingNanoseconds(std::uint64_t uptime, std::uint64_t span);

} // namespace tarvello::platform
