#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationRankingMetrics.h"
#include "launcher/catalog/LauncherApplicationUsageRecord.h"
#include "platform/core/Date.h"

namespace tarvello {

// The platform's distant past, in seconds since the reference date.
inline constexpr double launcherDistantPastSeconds = -63114076800.0;

// One application's ranking figures from its learned usage (none: never used) and Dock pin.
LauncherApplicationRankingMetrics
launcherApplicationMetrics(const LauncherApplicationItem& item,
                           const LauncherApplicationUsageRecord* usage, bool dockPinned,
                           platform::Date now);

// The same from the only two things of the item it reads.
LauncherApplicationRankingMetrics launcherApplicationMetrics(
    std::int64_t runningStatePriority, const std::optional<platform::Date>& addedAt,
    const LauncherApplicationUsageRecord* usage, bool dockPinned, platform::Date now);

// What ranking takes for now: the demo reference date in demo mode, else the clock.
platform::Date launcherRankingNow();

} // namespace tarvello
