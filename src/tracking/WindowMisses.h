#pragma once

#include "platform/core/Clock.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Counts a window's miss unless the previous one was less than a second ago (uptime seconds), so
// a window that is only briefly out of a list is not dropped.
inline void countWindowMiss(std::int64_t& count, std::optional<double>& lastMissAt) {
    constexpr double missSpacing = 1.0;
    auto now = platform::Clock::current().uptime();
    if (lastMissAt && now < *lastMissAt + missSpacing) {
        return;
    }
    lastMissAt = now;
    count += 1;
}

} // namespace tarvello
