#include "launcher/catalog/LauncherApplicationScore.h"

#include "platform/core/Clock.h"
#include "runtime/DemoReferenceDate.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr double secondsPerDay = 86400;
constexpr double runningBonuses[] = {56, 36, 28, 16, 0};

double decayingBonus(double full, double eFoldingDays, std::optional<platform::Date> date,
                     platform::Date now) {
    if (!date) {
        return 0;
    }
    double days = now.secondsSince(*date) / secondsPerDay;
    return days >= 0 ? full * std::exp(-days / eFoldingDays) : full;
}

} // namespace

LauncherApplicationRankingMetrics
launcherApplicationMetrics(const LauncherApplicationItem& item,
                           const LauncherApplicationUsageRecord* usage, bool pinned,
                           platform::Date now) {
    return launcherApplicationMetrics(item.runningStatePriority(), item.addedAt, usage, pinned,
                                      now);
}

LauncherApplicationRankingMetrics
launcherApplicationMetrics(std::int64_t priority, const std::optional<platform::Date>& addedAt,
                           const LauncherApplicationUsageRecord* usage, bool pinned,
                           platform::Date now) {
    std::int64_t count = usage ? usage->usageCount : 0;
    std::optional<platform::Date> lastUsed = usage ? usage->lastUsedAt : std::nullopt;

    double frequency =
        count >= 1 ? std::min(32.0 * std::log2(static_cast<double>(count) + 1), 240.0) : 0;
    double dockBonus = (count < 1 && !lastUsed && pinned) ? 24 : 0;
    double recency = decayingBonus(42, 7, lastUsed, now);
    double novelty = decayingBonus(8, 14, addedAt, now);
    double running = runningBonuses[priority];
    double score = dockBonus + (((frequency + recency) + novelty) + running);
    return LauncherApplicationRankingMetrics{score, count, lastUsed, addedAt, priority};
}

platform::Date launcherRankingNow() {
    return isDemoModeEnabled() ? initDemoReferenceDate() : platform::Clock::current().now();
}

} // namespace tarvello
