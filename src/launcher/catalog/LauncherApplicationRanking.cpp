#include "launcher/catalog/LauncherApplicationIndex.h"

#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "launcher/catalog/LauncherApplicationSearch.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <unordered_set>

namespace tarvello {

namespace {

using Item = LauncherApplicationItem;
using Metrics = LauncherApplicationRankingMetrics;
using MetricsMap = LauncherApplicationRankingMetricsMap;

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
        return item->addedAt ? item->addedAt->secondsSinceReferenceDate
                             : launcherDistantPastSeconds;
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
    return LauncherApplicationSearch(LauncherPreparedApplications::prepare(items)).rankingMetrics();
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

namespace {

std::vector<LauncherApplicationItem>
copies(const std::vector<const LauncherApplicationItem*>& items) {
    std::vector<LauncherApplicationItem> result;
    result.reserve(items.size());
    for (const auto* item : items) {
        result.push_back(*item);
    }
    return result;
}

} // namespace

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::rankedApplications(const std::vector<LauncherApplicationItem>& items) {
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    return copies(search.ranked());
}

std::vector<LauncherApplicationItem>
LauncherApplicationIndex::searchApplications(std::string_view query,
                                             const std::vector<LauncherApplicationItem>& items) {
    LauncherApplicationSearch search(LauncherPreparedApplications::prepare(items));
    return copies(search.search(query));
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
