#include "launcher/catalog/LauncherApplicationSearch.h"

#include "app/runtime/LaunchSwitches.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace tarvello {

namespace {

using Record = LauncherApplicationUsageRecord;

std::optional<Record> combinedUsage(const std::set<std::string>& keys,
                                    const LauncherApplicationUsageTable& table) {
    Record combined;
    for (const auto& key : keys) {
        auto row = table.find(key);
        if (row == table.end()) {
            continue;
        }
        combined.usageCount += std::max<std::int64_t>(row->second.usageCount, 0);
        if (row->second.lastUsedAt &&
            (!combined.lastUsedAt || *combined.lastUsedAt < *row->second.lastUsedAt)) {
            combined.lastUsedAt = row->second.lastUsedAt;
        }
    }
    if (combined.usageCount >= 1 || combined.lastUsedAt) {
        return combined;
    }
    return std::nullopt;
}

struct PathEntries {
    std::uint32_t last = 0;
    std::uint32_t count = 0;
};

// Running items first, by name; then the pinned ones and then the others, each latest added
// first. Without usage a score is the Dock bonus plus the novelty, and the novelty only grows
// with the added date and never reaches the Dock bonus, so this is the ranking at any time.
void assignStaticRanks(const std::vector<LauncherPreparedApplications::Entry>& entries,
                       std::vector<LauncherPreparedApplications::RankFacts>& facts) {
    auto group = [&](std::uint32_t index) {
        return facts[index].running ? 0 : (facts[index].dockPinned ? 1 : 2);
    };
    auto added = [&](std::uint32_t index) {
        const auto& date = facts[index].addedAt;
        return date ? date->secondsSinceReferenceDate : launcherDistantPastSeconds;
    };
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::uint32_t lhs, std::uint32_t rhs) {
        if (group(lhs) != group(rhs)) {
            return group(lhs) < group(rhs);
        }
        if (group(lhs) != 0 && added(lhs) != added(rhs)) {
            return added(lhs) > added(rhs);
        }
        const auto& a = entries[lhs];
        const auto& b = entries[rhs];
        if (int names = a.nameSortKey.compare(b.nameSortKey); names != 0) {
            return names < 0;
        }
        if (int keys = a.selectionKey.compare(b.selectionKey); keys != 0) {
            return keys < 0;
        }
        return lhs < rhs;
    });
    for (std::uint32_t rank = 0; rank < order.size(); ++rank) {
        facts[order[rank]].staticRank = rank;
    }
}

} // namespace

std::shared_ptr<const LauncherPreparedApplications>
LauncherPreparedApplications::prepare(std::vector<LauncherApplicationItem> items) {
    std::shared_ptr<LauncherPreparedApplications> list(new LauncherPreparedApplications);
    list->items_ = std::move(items);
    list->locale_ = platform::currentLocaleIdentifier();
    bool demo = isDemoModeEnabled();
    auto provider = LauncherApplicationUsageProvider::currentPointer();
    if (!demo) {
        list->dockPinnedPaths_ = provider->dockPinnedApplicationSelectionKeys();
    }
    CanonicalPathResolver resolver;
    std::unordered_map<std::string, PathEntries> entriesByPath;
    list->entries_.reserve(list->items_.size());
    list->nameSummaries_.reserve(list->items_.size());
    list->rankFacts_.reserve(list->items_.size());
    for (const auto& item : list->items_) {
        const auto* url = item.target.installedApplicationURL();
        auto path = url ? resolver.canonicalPath(*url) : item.canonicalPath();
        std::set<std::string> usageKeys;
        if (url && !demo) {
            usageKeys = provider->usageKeys(item, path);
        }
        auto index = static_cast<std::uint32_t>(list->entries_.size());
        auto& sharing = entriesByPath[path];
        sharing.last = index;
        if (++sharing.count > 1) {
            list->hasSharedCanonicalPaths_ = true;
        }
        auto selectionKey = item.selectionKey(path);
        list->entries_.push_back(Entry{
            .name = LauncherNameMatcher::PreparedName(item.name, list->locale_),
            .canonicalPath = std::move(path),
            .selectionKey = std::move(selectionKey),
            .nameSortKey = platform::localizedCaseInsensitiveSortKey(item.name, list->locale_),
            .usageKeys = std::move(usageKeys),
        });
        const auto& entry = list->entries_.back();
        list->nameSummaries_.push_back(entry.name.summary(list->nameTexts_));
        list->rankFacts_.push_back(
            {.addedAt = item.addedAt,
             .runningStatePriority = item.runningStatePriority(),
             .running = item.shownRunningState().has_value(),
             .dockPinned = list->dockPinnedPaths_.contains(entry.canonicalPath)});
    }
    for (std::size_t index = 0; index < list->entries_.size(); ++index) {
        auto& entry = list->entries_[index];
        const auto& sharing = entriesByPath.at(entry.canonicalPath);
        entry.metricsEntry = sharing.last;
        const auto& added = list->rankFacts_[index].addedAt;
        list->rankFacts_[index].hasStaticRank =
            sharing.count == 1 && (!added || std::isfinite(added->secondsSinceReferenceDate));
    }
    assignStaticRanks(list->entries_, list->rankFacts_);
    list->usage_ = list->combinedUsage(demo ? nullptr : provider->learnedUsage());
    return list;
}

std::shared_ptr<const LauncherPreparedApplications::Usage>
LauncherPreparedApplications::combinedUsage(
    std::shared_ptr<const LauncherApplicationUsageTable> table) const {
    auto usage = std::make_shared<Usage>();
    usage->records.resize(entries_.size());
    if (table) {
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            if (!entries_[index].usageKeys.empty()) {
                usage->records[index] = tarvello::combinedUsage(entries_[index].usageKeys, *table);
            }
        }
    }
    usage->source = std::move(table);
    return usage;
}

} // namespace tarvello
