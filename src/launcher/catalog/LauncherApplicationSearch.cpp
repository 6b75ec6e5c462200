#include "launcher/catalog/LauncherApplicationSearch.h"

#include "app/runtime/DemoReferenceDate.h"
#include "app/runtime/LaunchSwitches.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

namespace {

using Record = LauncherApplicationUsageRecord;
using Tier = LauncherNameMatcher::Tier;

template <class T>
int descending(T lhs, T rhs) {
    return lhs == rhs ? 0 : (lhs > rhs ? -1 : 1);
}

} // namespace

// A matched entry with the figures its place in the order depends on.
struct LauncherApplicationSearch::Candidate {
    std::uint32_t entry = 0;
    std::uint32_t position = 0; // among all matches, in list order
    LauncherNameMatcher::Match match;
    // The match whose metrics this one takes: itself unless a later match shares its path.
    std::uint32_t sourceEntry = 0;
    std::uint32_t sourcePosition = 0;
    bool running = false;
    double score = 0;
    double lastUsed = 0;
    std::int64_t usageCount = 0;
    std::int64_t runningStatePriority = 4;
    double added = launcherDistantPastSeconds;
};

LauncherApplicationSearch::LauncherApplicationSearch(
    std::shared_ptr<const LauncherPreparedApplications> list)
    : list_(std::move(list)), usage_(list_->usage()) {
    matched_.reserve(list_->entries().size());
}

LauncherApplicationSearch::~LauncherApplicationSearch() = default;

void LauncherApplicationSearch::refreshUsage() {
    if (isDemoModeEnabled()) {
        return;
    }
    // The store answers from memory; a new table means the usage changed since.
    auto table = LauncherApplicationUsageProvider::current().learnedUsage();
    if (table != usage_->source) {
        usage_ = list_->combinedUsage(std::move(table));
    }
}

void LauncherApplicationSearch::rank(std::span<Candidate> candidates,
                                     std::size_t matchedCount) const {
    const auto& facts = list_->rankFacts();
    bool demo = isDemoModeEnabled();
    auto now = launcherRankingNow();
    auto count = static_cast<std::int64_t>(matchedCount);
    auto reference = demo ? initDemoReferenceDate() : now;
    for (auto& candidate : candidates) {
        const auto& source = facts[candidate.sourceEntry];
        std::optional<Record> usage;
        bool pinned = false;
        if (demo) {
            auto position = static_cast<std::int64_t>(candidate.sourcePosition);
            usage = Record{std::max<std::int64_t>(count - position, 1),
                           reference.addingSeconds(-6.0 * 3600.0 * static_cast<double>(position))};
        } else {
            usage = usage_->records[candidate.sourceEntry];
            pinned = source.dockPinned;
        }
        auto metrics = launcherApplicationMetrics(source.runningStatePriority, source.addedAt,
                                                  usage ? &*usage : nullptr, pinned, now);
        const auto& own = facts[candidate.entry];
        candidate.running = own.running;
        candidate.score = metrics.score;
        candidate.lastUsed = metrics.lastUsedAt ? metrics.lastUsedAt->secondsSinceReferenceDate : 0;
        candidate.usageCount = metrics.usageCount;
        candidate.runningStatePriority = metrics.runningStatePriority;
        if (metrics.addedAt) {
            candidate.added = metrics.addedAt->secondsSinceReferenceDate;
        } else if (own.addedAt) {
            candidate.added = own.addedAt->secondsSinceReferenceDate;
        }
    }
}

bool LauncherApplicationSearch::isBefore(const Candidate& lhs, const Candidate& rhs) const {
    if (lhs.match.tier != rhs.match.tier) {
        return lhs.match.tier < rhs.match.tier;
    }
    if (lhs.match.compactness != rhs.match.compactness) {
        return lhs.match.compactness > rhs.match.compactness;
    }
    if (lhs.running != rhs.running) {
        return lhs.running;
    }
    int order = 0;
    if (lhs.running) {
        order = descending(lhs.lastUsed, rhs.lastUsed);
    } else {
        (order = descending(lhs.score, rhs.score)) ||
            (order = descending(lhs.lastUsed, rhs.lastUsed)) ||
            (order = descending(lhs.usageCount, rhs.usageCount)) ||
            (order = -descending(lhs.runningStatePriority, rhs.runningStatePriority)) ||
            (order = descending(lhs.added, rhs.added));
    }
    if (order != 0) {
        return order < 0;
    }
    const auto& a = list_->entries()[lhs.entry];
    const auto& b = list_->entries()[rhs.entry];
    if (int names = a.nameSortKey.compare(b.nameSortKey); names != 0) {
        return names < 0;
    }
    if (int keys = a.selectionKey.compare(b.selectionKey); keys != 0) {
        return keys < 0;
    }
    return lhs.position < rhs.position; // as a stable sort leaves them
}

std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::best(std::vector<Candidate>& candidates, std::size_t limit,
                                std::size_t matchedCount) const {
    auto before = [this](const Candidate& lhs, const Candidate& rhs) { return isBefore(lhs, rhs); };
    auto kept = std::min(limit, candidates.size());
    if (kept < candidates.size() && !isDemoModeEnabled()) {
        keepContenders(candidates, kept, matchedCount);
    } else {
        rank(candidates, matchedCount);
    }
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                      candidates.end(), before);
    std::vector<const LauncherApplicationItem*> result;
    result.reserve(kept);
    for (std::size_t index = 0; index < kept; ++index) {
        result.push_back(&list_->items()[candidates[index].entry]);
    }
    return result;
}

// Keeps, ranked, only the candidates that may be among the best `kept`: those of the static
// order by their rank, those with learned usage by their metrics, the best `kept` of each.
void LauncherApplicationSearch::keepContenders(std::vector<Candidate>& candidates, std::size_t kept,
                                               std::size_t matchedCount) const {
    const auto& facts = list_->rankFacts();
    const auto& records = usage_->records;
    auto ordersStatically = [&](const Candidate& candidate) {
        return facts[candidate.entry].hasStaticRank && !records[candidate.entry];
    };
    auto staticBefore = [&](const Candidate& lhs, const Candidate& rhs) {
        if (lhs.match.tier != rhs.match.tier) {
            return lhs.match.tier < rhs.match.tier;
        }
        if (lhs.match.compactness != rhs.match.compactness) {
            return lhs.match.compactness > rhs.match.compactness;
        }
        return facts[lhs.entry].staticRank < facts[rhs.entry].staticRank;
    };
    auto before = [this](const Candidate& lhs, const Candidate& rhs) { return isBefore(lhs, rhs); };
    auto first = candidates.begin();
    auto middle = std::partition(first, candidates.end(), ordersStatically);
    auto staticEnd = middle;
    if (static_cast<std::size_t>(middle - first) > kept) {
        staticEnd = first + static_cast<std::ptrdiff_t>(kept);
        std::nth_element(first, staticEnd, middle, staticBefore);
    }
    rank({&*middle, static_cast<std::size_t>(candidates.end() - middle)}, matchedCount);
    auto dynamicEnd = candidates.end();
    if (static_cast<std::size_t>(candidates.end() - middle) > kept) {
        dynamicEnd = middle + static_cast<std::ptrdiff_t>(kept);
        std::nth_element(middle, dynamicEnd, candidates.end(), before);
    }
    auto end = std::move(middle, dynamicEnd, staticEnd);
    candidates.erase(end, candidates.end());
    rank({candidates.data(), static_cast<std::size_t>(staticEnd - first)}, matchedCount);
}

std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::search(std::string_view query, std::size_t limit) {
    refreshUsage();
    LauncherNameMatcher::PreparedQuery prepared(query);
    const auto& entries = list_->entries();
    const auto& summaries = list_->nameSummaries();
    const auto texts = list_->nameTexts();
    auto matchOf = [&](std::uint32_t index) {
        return LauncherNameMatcher::match(prepared, summaries[index], texts, entries[index].name);
    };
    std::array<std::size_t, 5> perTier{};
    // The buffers live as long as the search: a keystroke allocates nothing in proportion to
    // the list, and a narrowing one filters the previous matches where they lie.
    if (previousQuery_ && prepared.narrows(*previousQuery_)) {
        std::size_t kept = 0;
        for (const auto& previous : matched_) {
            if (auto match = matchOf(previous.entry)) {
                matched_[kept++] = {previous.entry, *match};
                ++perTier[static_cast<std::size_t>(match->tier)];
            }
        }
        matched_.resize(kept);
    } else {
        matched_.clear();
        for (std::uint32_t index = 0; index < entries.size(); ++index) {
            if (auto match = matchOf(index)) {
                matched_.push_back({index, *match});
                ++perTier[static_cast<std::size_t>(match->tier)];
            }
        }
    }
    previousQuery_.emplace(std::move(prepared));
    const auto& matched = matched_;

    // Only the tiers that reach the limit can be shown; the worse ones need no metrics.
    std::size_t cutoff = perTier.size() - 1;
    for (std::size_t tier = 0, reached = 0; tier < perTier.size(); ++tier) {
        reached += perTier[tier];
        if (reached >= limit) {
            cutoff = tier;
            break;
        }
    }
    auto& candidates = candidates_;
    candidates.clear();
    for (std::uint32_t position = 0; position < matched.size(); ++position) {
        const auto& match = matched[position];
        if (static_cast<std::size_t>(match.match.tier) <= cutoff) {
            candidates.push_back({.entry = match.entry,
                                  .position = position,
                                  .match = match.match,
                                  .sourceEntry = match.entry,
                                  .sourcePosition = position});
        }
    }
    if (list_->hasSharedCanonicalPaths()) {
        // Items sharing a canonical path share the metrics of the last of them that matched.
        std::unordered_map<std::uint32_t, std::uint32_t> lastByPath;
        for (std::uint32_t position = 0; position < matched.size(); ++position) {
            lastByPath[entries[matched[position].entry].metricsEntry] = position;
        }
        for (auto& candidate : candidates) {
            auto source = lastByPath.at(entries[candidate.entry].metricsEntry);
            candidate.sourceEntry = matched[source].entry;
            candidate.sourcePosition = source;
        }
    }
    return best(candidates, limit, matched.size());
}

std::vector<const LauncherApplicationItem*> LauncherApplicationSearch::ranked() {
    auto all = search("");
    std::unordered_set<std::string_view> seen;
    std::vector<const LauncherApplicationItem*> unique;
    unique.reserve(all.size());
    const auto* first = list_->items().data();
    for (const auto* item : all) {
        const auto& key = list_->entries()[static_cast<std::size_t>(item - first)].selectionKey;
        if (seen.insert(key).second) {
            unique.push_back(item);
        }
    }
    return unique;
}

LauncherApplicationRankingMetricsMap LauncherApplicationSearch::rankingMetrics() {
    refreshUsage();
    bool demo = isDemoModeEnabled();
    auto now = launcherRankingNow();
    auto count = static_cast<std::int64_t>(list_->items().size());
    LauncherApplicationRankingMetricsMap metrics;
    for (std::size_t index = 0; index < list_->items().size(); ++index) {
        const auto& entry = list_->entries()[index];
        std::optional<Record> usage;
        bool pinned = false;
        if (demo) {
            auto position = static_cast<std::int64_t>(index);
            usage = Record{std::max<std::int64_t>(count - position, 1),
                           now.addingSeconds(-6.0 * 3600.0 * static_cast<double>(position))};
        } else {
            usage = usage_->records[index];
            pinned = list_->rankFacts()[index].dockPinned;
        }
        metrics.insert_or_assign(entry.canonicalPath, launcherApplicationMetrics(
                                                          list_->items()[index],
                                                          usage ? &*usage : nullptr, pinned, now));
    }
    return metrics;
}

} // namespace tarvello
