#include "platform/core/Clock.h"

#include "platform/core/Scheduler.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace tarvello::platform {

Clock& Clock::current() {
    return Scheduler::current().clock();
}

Date SystemClock::now() const {
    using namespace std::chrono;
    auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
    return Date::fromUnixTime(sinceEpoch);
}

std::uint64_t SystemClock::uptimeNanoseconds() const {
    using namespace std::chrono;
    auto ticks = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint64_t>(ticks);
}

std::uint64_t nanosecondsFromSeconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    constexpr double limit = static_cast<double>(std::numeric_limits<std::uint64_t>::max() / 2);
    double nanoseconds = std::round(seconds * 1e9);
    return nanoseconds >= limit ? static_cast<std::uint64_t>(limit)
                                : static_cast<std::uint64_t>(nanoseconds);
}

std::uint64_t addingNanoseconds(std::uint64_t uptime, std::uint64_t span) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    return span > largest - uptime ? largest : uptime + span;
}

} // namespace tarvello::platform
