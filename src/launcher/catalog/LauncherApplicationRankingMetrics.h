#pragma once

#include "platform/core/Date.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// One application's ranking figures, keyed by its canonical path.
struct LauncherApplicationRankingMetrics {
    double score = 0;
    std::int64_t usageCount = 0;
    std::optional<platform::Date> lastUsedAt{};
    std::optional<platform::Date> addedAt{};
    // 0 to 3 for the shown running states in presence order, 4 for none.
    std::int64_t runningStatePriority = 4;

    bool operator==(const LauncherApplicationRankingMetrics&) const = default;
};

} // namespace tarvello
