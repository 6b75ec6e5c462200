#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationRankingMetrics.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello {

// Ranking metrics by canonical path.
using LauncherApplicationRankingMetricsMap =
    std::unordered_map<std::string, LauncherApplicationRankingMetrics>;

// The index of installed applications. The search and ranking operations below are stateless;
// they run on the caller's thread and may block while learned usage is read.
class LauncherApplicationIndex {
public:
    // The items whose names match the query, best match first, then best ranked. No limit.
    static std::vector<LauncherApplicationItem>
    searchApplications(std::string_view query, const std::vector<LauncherApplicationItem>& items);

    // Usage score and order facts of every item, keyed by canonical path (a later item with the
    // same key wins). In demo mode against the demo date and usage, without Dock bonus.
    static LauncherApplicationRankingMetricsMap
    rankingMetrics(const std::vector<LauncherApplicationItem>& items);

    // Whether lhs comes strictly before rhs: shown running items first, by last use; the others
    // by score, last use, count, presence and added date; then names and selection keys.
    static bool isRankedBefore(const LauncherApplicationItem& lhs,
                               const LauncherApplicationItem& rhs,
                               const LauncherApplicationRankingMetricsMap& metrics);

    // A stable sort under isRankedBefore that reads each item's keys from the file system once.
    static std::vector<LauncherApplicationItem>
    sortedByRank(std::vector<LauncherApplicationItem> items,
                 const LauncherApplicationRankingMetricsMap& metrics);

    // The empty query's order: the items ranked by their metrics, each selection key once.
    static std::vector<LauncherApplicationItem>
    rankedApplications(const std::vector<LauncherApplicationItem>& items);

    // The first item of every selection key, in the given order.
    static std::vector<LauncherApplicationItem>
    uniqueItemsByIdentity(const std::vector<LauncherApplicationItem>& items);
};

} // namespace tarvello
