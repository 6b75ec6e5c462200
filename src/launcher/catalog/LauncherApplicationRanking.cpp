#include "launcher/catalog/LauncherApplicationIndex.h"

#include "foundation/LaunchSwitches.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "app/runtime/DemoReferenceDate.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "platform/core/Clock.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace tarvello {

namespace {

using Item = LauncherApplicationItem;
using Metrics = LauncherApplicationRankingMetrics;
using MetricsMap = LauncherApplicationRankingMetricsMap;

constexpr double secondsPerDay = 86400;
// The platform's distant past, in seconds since the reference date.
constexpr double distantPastSeconds = -63114076800.0;
constexpr double runningBonuses[] = {56, 36, 28, 16, 0};

// An item with the keys the order compares, read once: the canonical path walks the file system.
struct RankedEntry {
    const Item* item;
    std::string canonicalPath;
    std::string selectionKey;
    const Metrics* metrics;

    RankedEntry(const Item& source, std::string path, const MetricsMap& map)
        : item(&source), canonicalPath(std::move(path)),
          selectionKey(source.selectionKey(canonicalPath)), metrics(nullptr) {
        if (auto found = map.find(canonicalPath); found != map.end()) {
            metrics = &found->second;
        }
    }

    double lastUsedSeconds() const {
        return metrics && metrics->lastUsedAt ? metrics->lastUsedAt->secondsSinceReferenceDate : 0;
    }
    double score() const { return metrics ? metrics->score : 0; }
    std::int64_t usageCount() const { return metrics ? metrics->usageCount : 0; }
    std::int64_t runningStatePriority() const {
        return metrics ? metrics->runningStatePriority : item->runningStatePriority();
    }
    double addedSeconds() const {
        if (metrics && metrics->addedAt) {
            return metrics->addedAt->secondsSinceReferenceDate;
        }
        return item->addedAt ? item->addedAt->secondsSinceReferenceDate : distantPastSeconds;
    }
};

// -1 when lhs goes first, 1 when rhs does, 0 when the value does not separate them.
template <class T>
int descending(T lhs, T rhs) {
    return lhs == rhs ? 0 : (lhs > rhs ? -1 : 1);
}

int byNameThenSelectionKey(const RankedEntry& lhs, const RankedEntry& rhs) {
    auto names = platform::localizedCaseInsensitiveCompare(lhs.item->name, rhs.item->name);
    if (names != 0) {
        return names < 0 ? -1 : 1;
    }
    return lhs.selectionKey == rhs.selectionKey ? 0
                                                : (lhs.selectionKey < rhs.selectionKey ? -1 : 1);
}

bool rankedBefore(const RankedEntry& lhs, const RankedEntry& rhs) {
    bool lhsRunning = lhs.item->shownRunningState().has_value();
    bool rhsRunning = rhs.item->shownRunningState().has_value();
    if (lhsRunning != rhsRunning) {
        return lhsRunning;
    }
    int order = 0;
    if (lhsRunning) {
        order = descending(lhs.lastUsedSeconds(), rhs.lastUsedSeconds());
    } else {
        // Later steps run only while every earlier one ties.
        (order = descending(lhs.score(), rhs.score())) ||
            (order = descending(lhs.lastUsedSeconds(), rhs.lastUsedSeconds())) ||
            (order = descending(lhs.usageCount(), rhs.usageCount())) ||
            (order = -descending(lhs.runningStatePriority(), rhs.runningStatePriority())) ||
            (order = descending(lhs.addedSeconds(), rhs.addedSeconds()));
    }
    if (order == 0) {
        order = byNameThenSelectionKey(lhs, rhs);
    }
    return order < 0;
}

double decayingBonus(double full, double eFoldingDays, std::optional<platform::Date> date,
                     platform::Date now) {
    if (!date) {
        return 0;
    }
    double days = now.secondsSince(*date) / secondsPerDay;
    return days >= 0 ? full * std::exp(-days / eFoldingDays) : full;
}

Metrics metricsOf(const Item& item, const LauncherApplicationUsageRecord* usage, bool pinned,
                  platform::Date now) {
    std::int64_t count = usage ? usage->usageCount : 0;
    std::optional<platform::Date> lastUsed = usage ? usage->lastUsedAt : std::nullopt;
    std::int64_t priority = item.runningStatePriority();

    double frequency =
        count >= 1 ? std::min(32.0 * std::log2(static_cast<double>(count) + 1), 240.0) : 0;
    double dockBonus = (count < 1 && !lastUsed && pinned) ? 24 : 0;
    double recency = decayingBonus(42, 7, lastUsed, now);
    double novelty = decayingBonus(8, 14, item.addedAt, now);
    double running = runningBonuses[priority];
    double score = dockBonus + (((frequency + recency) + novelty) + running);
    return Metrics{score, count, lastUsed, item.addedAt, priority};
}

// The metrics of `items`, whose canonical paths are given in the same order.
MetricsMap metricsFor(const std::vector<Item>& items, const std::vector<std::string>& paths) {
    platform::Date now;
    LauncherApplicationUsageTable usage;
    std::unordered_set<std::string> pinned;
    if (isDemoModeEnabled()) {
        now = initDemoReferenceDate();
        usage = makeDemoLauncherUsageRecords(items);
    } else {
        now = platform::Clock::current().now();
        std::vector<std::string> installedPaths;
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index].hasInstalledApplicationURL()) {
                installedPaths.push_back(paths[index]);
            }
        }
        auto& provider = LauncherApplicationUsageProvider::current();
        usage = provider.launcherApplicationUsageForCanonicalPaths(installedPaths);
        for (auto& [key, record] : usage) {
            record.usageCount = std::max<std::int64_t>(record.usageCount, 0);
        }
        pinned = provider.dockPinnedApplicationSelectionKeys();
    }
    MetricsMap metrics;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& key = paths[index];
        auto record = usage.find(key);
        metrics.insert_or_assign(key, metricsOf(items[index],
                                                record == usage.end() ? nullptr : &record->second,
                                                pinned.contains(key), now));
    }
    return metrics;
}

std::vector<std::string> canonicalPaths(const std::vector<Item>& items) {
    CanonicalPathResolver resolver;
    std::vector<std::string> paths;
    paths.reserve(items.size());
    for (const auto& item : items) {
        const auto* url = item.target.installedApplicationURL();
        paths.push_back(url ? resolver.canonicalPath(*url) : item.canonicalPath());
    }
    return paths;
}

std::vector<RankedEntry> rankedEntries(const std::vector<Item>& items,
                                       std::vector<std::string> paths, const MetricsMap& metrics) {
    std::vector<RankedEntry> entries;
    entries.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        entries.emplace_back(items[index], std::move(paths[index]), metrics);
    }
    return entries;
}

} // namespace

LauncherApplicationRankingMetricsMap
LauncherApplicationIndex::rankingMetrics(const std::vector<LauncherApplicationItem>& items) {
    return metricsFor(items, canonicalPaths(items));
}

bool LauncherApplicationIndex::isRankedBefore(const LauncherApplicationItem& lhs,
                                              const LauncherApplicationItem& rhs,
                                              const LauncherApplicationRankingMetricsMap& metrics) {
    return rankedBefore(RankedEntry(lhs, lhs.canonicalPath(), metrics),
                        RankedEntry(rhs, rhs.canonicalPath(), metrics));
}

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::sortedByRank(std::vector<LauncherApplicationItem> items,
                                       const LauncherApplicationRankingMetricsMap& metrics) {
    auto entries = rankedEntries(items, canonicalPaths(items), metrics);
    std::stable_sort(entries.begin(), entries.end(), rankedBefore);
    std::vector<LauncherApplicationItem> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) {
        sorted.push_back(*entry.item);
    }
    return sorted;
}

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::rankedApplications(const std::vector<LauncherApplicationItem>& items) {
    auto paths = canonicalPaths(items);
    auto metrics = metricsFor(items, paths);
    auto entries = rankedEntries(items, std::move(paths), metrics);
    std::stable_sort(entries.begin(), entries.end(), rankedBefore);
    std::unordered_set<std::string_view> seen;
    std::vector<LauncherApplicationItem> ranked;
    for (const auto& entry : entries) {
        if (seen.insert(entry.selectionKey).second) {
            ranked.push_back(*entry.item);
        }
    }
    return ranked;
}

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::searchApplications(std::string_view query,
                                             const std::vector<LauncherApplicationItem>& items) {
    LauncherNameMatcher::PreparedQuery prepared(query);
    std::vector<LauncherNameMatcher::Match> matches;
    std::vector<LauncherApplicationItem> kept;
    for (const auto& item : items) {
        if (auto match = LauncherNameMatcher::match(prepared, item.name)) {
            matches.push_back(*match);
            kept.push_back(item);
        }
    }
    auto paths = canonicalPaths(kept);
    auto metrics = metricsFor(kept, paths);
    auto entries = rankedEntries(kept, std::move(paths), metrics);

    std::vector<std::size_t> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) {
        const auto& a = matches[lhs];
        const auto& b = matches[rhs];
        if (a.tier != b.tier) {
            return a.tier < b.tier;
        }
        if (a.compactness != b.compactness) {
            return a.compactness > b.compactness;
        }
        return rankedBefore(entries[lhs], entries[rhs]);
    });
    std::vector<LauncherApplicationItem> result;
    result.reserve(order.size());
    for (auto index : order) {
        result.push_back(kept[index]);
    }
    return result;
}

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::uniqueItemsByIdentity(const std::vector<LauncherApplicationItem>& items) {
    std::unordered_set<std::string> seen;
    std::vector<LauncherApplicationItem> unique;
    for (const auto& item : items) {
        if (seen.insert(item.selectionKey()).second) {
            unique.push_back(item);
        }
    }
    return unique;
}

} // namespace tarvello
