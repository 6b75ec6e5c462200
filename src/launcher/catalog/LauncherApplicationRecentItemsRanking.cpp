#include "launcher/catalog/LauncherApplicationRecentItemsRanking.h"

#include "platform/text/StringComparison.h"

#include <algorithm>
#include <set>

namespace tarvello::LauncherApplicationRecentItemsRanking {

namespace {

constexpr int worstCompatibleRank = 3;

} // namespace

bool isRankedBefore(const Candidate& a, const Candidate& b) {
    const auto& aDate = a.item.lastUsedAt;
    const auto& bDate = b.item.lastUsedAt;
    if (aDate.has_value() != bDate.has_value()) {
        return aDate.has_value();
    }
    if (aDate && *aDate != *bDate) {
        return *aDate > *bDate;
    }
    if (a.isDefaultApplication != b.isDefaultApplication) {
        return a.isDefaultApplication;
    }
    if (a.compatibilityRank != b.compatibilityRank) {
        return a.compatibilityRank < b.compatibilityRank;
    }
    if (a.originalIndex != b.originalIndex) {
        return a.originalIndex < b.originalIndex;
    }
    if (a.canonicalKey != b.canonicalKey) {
        return platform::localizedStandardCompare(a.canonicalKey, b.canonicalKey) < 0;
    }
    return platform::localizedStandardCompare(a.item.title, b.item.title) < 0;
}

std::vector<LauncherRecentItem> rank(std::vector<Candidate> candidates, int limit) {
    if (limit < 1) {
        return {};
    }
    std::stable_sort(candidates.begin(), candidates.end(), isRankedBefore);
    std::set<std::string> seenKeys;
    std::vector<LauncherRecentItem> items;
    for (auto& candidate : candidates) {
        if (!seenKeys.insert(candidate.canonicalKey).second) {
            continue; // the duplicate goes before the compatibility filter and the limit
        }
        if (!candidate.isDefaultApplication && candidate.compatibilityRank > worstCompatibleRank) {
            continue;
        }
        items.push_back(std::move(candidate.item));
        if (static_cast<int>(items.size()) == limit) {
            break;
        }
    }
    return items;
}

} // namespace tarvello::LauncherApplicationRecentItemsRanking
