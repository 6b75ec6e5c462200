#include "launcher/catalog/LauncherApplicationSearch.h"

#include "launcher/catalog/LauncherApplicationSearchCandidate.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

namespace {

using Record = LauncherApplicationUsageRecord;
using ByteSet = LauncherNameMatcher::ByteSet;

// The entries holding every byte of `bytes`, a bit per entry, into `words`.
void markEntriesHolding(const LauncherPreparedApplications& list, const ByteSet& bytes,
                        std::vector<std::uint64_t>& words) {
    forEachSetBit(bytes, [&](std::size_t byte) {
        const auto& holding = list.entriesHoldingByte(static_cast<unsigned>(byte));
        if (holding.empty()) {
            std::fill(words.begin(), words.end(), 0);
            return;
        }
        for (std::size_t index = 0; index < words.size(); ++index) {
            words[index] &= holding[index];
        }
    });
}

} // namespace

LauncherApplicationSearch::LauncherApplicationSearch(
    std::shared_ptr<const LauncherPreparedApplications> list)
    : list_(std::move(list)), usage_(list_->usage()) {
    marks_.resize(list_->entries().size());
    nameMarks_.resize(list_->distinctNameCount());
    nameMatches_.resize(list_->distinctNameCount());
}

LauncherApplicationSearch::~LauncherApplicationSearch() = default;

void LauncherApplicationSearch::refreshUsage() {
    // Read once a search: each is a look-up of the process's switches or of the clock.
    demo_ = isDemoModeEnabled();
    now_ = launcherRankingNow();
    if (demo_) {
        return;
    }
    // The store answers from memory; a new table means the usage changed since.
    auto table = LauncherApplicationUsageProvider::current().learnedUsage();
    if (table != usage_->source) {
        usage_ = list_->combinedUsage(std::move(table));
    }
}

std::optional<LauncherNameMatcher::Match>
LauncherApplicationSearch::matchOf(const PreparedQuery& query, std::uint32_t entry) const {
    return LauncherNameMatcher::match(query, list_->nameSummary(entry), list_->nameTexts(),
                                      list_->preparedName(entry));
}

std::optional<LauncherNameMatcher::Match>
LauncherApplicationSearch::matchOfName(const PreparedQuery& query, std::uint32_t entry) {
    auto name = list_->entries()[entry].name;
    if (nameMarks_[name] != mark_) {
        nameMarks_[name] = mark_;
        nameMatches_[name] = matchOf(query, entry);
    }
    return nameMatches_[name];
}

std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::search(std::string_view query, std::size_t limit) {
    refreshUsage();
    PreparedQuery prepared(query);
    // Demo usage depends on where each match stands among all of them: those are all ranked.
    if (!demo_ && prepared.locale() == list_->locale()) {
        const auto* matches = list_->characterMatches(prepared.singleCharacter());
        if (matches && (!matches->leadingOnly || matches->tierStarts[3] >= limit)) {
            auto result = searchOneCharacter(prepared, *matches, limit);
            previousQuery_.emplace(std::move(prepared));
            hasMatches_ = matches->leadingEntries.size() >= limit;
            hasLeadingMatchesOnly_ = true;
            if (hasMatches_) {
                matched_.clear();
                for (auto entry : matches->leadingEntries) {
                    matched_.push_back({entry, {}});
                }
            }
            return result;
        }
        if (auto result = searchLeading(prepared, limit)) {
            previousQuery_.emplace(std::move(prepared));
            hasMatches_ = false;
            return std::move(*result);
        }
    }
    matchNames(prepared, limit);
    auto result = rankMatches(prepared, limit);
    previousQuery_.emplace(std::move(prepared));
    hasMatches_ = true;
    return result;
}

// The match of `entry` with the entry whose metrics it takes: the last match sharing its path.
LauncherApplicationSearch::Candidate
LauncherApplicationSearch::candidate(std::uint32_t entry, LauncherNameMatcher::Match match,
                                     const PreparedQuery& query) const {
    auto source = entry;
    for (auto next = list_->entries()[entry].nextSharingPath;
         next != LauncherPreparedApplications::none;
         next = list_->entries()[next].nextSharingPath) {
        if (matchOf(query, next)) {
            source = next;
        }
    }
    return {.entry = entry,
            .position = entry,
            .match = match,
            .sourceEntry = source,
            .sourcePosition = source};
}

// Every match of the better tiers, then of the tier that fills the limit only what may be
// shown: the first in the static order, those with usage by their bound, and the irregular.
std::vector<const LauncherApplicationItem*> LauncherApplicationSearch::searchOneCharacter(
    const PreparedQuery& query, const LauncherPreparedApplications::CharacterMatches& matches,
    std::size_t limit) {
    const auto& entries = matches.entries;
    const auto& starts = matches.tierStarts;
    std::size_t cutoff = 0;
    while (cutoff < 4 && starts[cutoff + 1] < limit) {
        ++cutoff;
    }
    auto& candidates = candidates_;
    candidates.clear();
    std::size_t end = cutoff == 4 ? starts[5] : starts[cutoff];
    for (std::size_t index = 0; index < end; ++index) {
        candidates.push_back(candidate(entries[index], *matchOf(query, entries[index]), query));
    }
    if (cutoff < 4) {
        auto tier = static_cast<Tier>(cutoff);
        auto wanted = limit - candidates.size();
        for (std::size_t index = starts[cutoff], taken = 0;
             index < starts[cutoff + 1] && taken < wanted; ++index) {
            if (ordersStatically(entries[index])) {
                candidates.push_back(candidate(entries[index], {tier, 0}, query));
                ++taken;
            }
        }
        for (auto index = matches.irregularTierStarts[cutoff];
             index < matches.irregularTierStarts[cutoff + 1]; ++index) {
            auto entry = matches.irregularEntries[index];
            if (!ordersStatically(entry)) {
                candidates.push_back(candidate(entry, {tier, 0}, query));
            }
        }
        rank(candidates, 0);
        addBoundedContenders(candidates, wanted, query,
                             [&](std::uint32_t, std::uint32_t name,
                                 const LauncherNameMatcher::NameSummary& summary) {
                                 auto match =
                                     LauncherNameMatcher::match(query, summary, list_->nameTexts(),
                                                                list_->distinctPreparedName(name));
                                 return match && match->tier == tier ? match : std::nullopt;
                             });
    } else {
        rank(candidates, 0);
    }
    return best(candidates, limit);
}

// Looks among the previous matches when the query narrows them, else among the names holding
// every byte the query needs.
void LauncherApplicationSearch::matchNames(const PreparedQuery& query, std::size_t limit) {
    ++mark_;
    if (hasMatches_ && previousQuery_ && query.narrows(*previousQuery_)) {
        std::size_t kept = 0;
        for (const auto& previous : matched_) {
            auto match = matchOfName(query, previous.entry);
            if (match && (!hasLeadingMatchesOnly_ || match->tier <= Tier::prefix)) {
                matched_[kept++] = {previous.entry, *match};
            }
        }
        matched_.resize(kept);
        if (!hasLeadingMatchesOnly_ || kept >= limit) {
            return;
        }
    }
    hasLeadingMatchesOnly_ = false;
    auto count = list_->entries().size();
    std::vector<std::uint64_t> pool((count + 63) / 64, ~std::uint64_t{0});
    markEntriesHolding(*list_, query.localeBytes(), pool);
    if (query.plainBytes() != query.localeBytes()) {
        std::vector<std::uint64_t> plain((count + 63) / 64, ~std::uint64_t{0});
        markEntriesHolding(*list_, query.plainBytes(), plain);
        for (std::size_t index = 0; index < pool.size(); ++index) {
            pool[index] |= plain[index];
        }
    }
    matched_.clear();
    forEachSetBit(pool, [&](std::size_t index) {
        auto entry = static_cast<std::uint32_t>(index);
        if (index < count) {
            if (auto match = matchOfName(query, entry)) {
                matched_.push_back({entry, *match});
            }
        }
    });
}

std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::rankMatches(const PreparedQuery& query, std::size_t limit) {
    const auto& entries = list_->entries();
    const auto& matched = matched_;
    std::array<std::size_t, 5> perTier{};
    for (const auto& match : matched) {
        ++perTier[static_cast<std::size_t>(match.match.tier)];
    }
    // Only the tiers that reach the limit can be shown; the worse ones need no metrics.
    std::size_t cutoff = perTier.size() - 1;
    std::size_t reached = 0;
    for (std::size_t tier = 0; tier < perTier.size(); ++tier) {
        reached += perTier[tier];
        if (reached >= limit) {
            cutoff = tier;
            break;
        }
    }
    auto& candidates = candidates_;
    candidates.clear();
    candidates.reserve(reached);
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
    if (list_->hasSharedCanonicalPaths() && hasLeadingMatchesOnly_) {
        for (auto& candidate : candidates) {
            candidate = this->candidate(candidate.entry, candidate.match, query);
        }
    } else if (list_->hasSharedCanonicalPaths()) {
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
    bool demo = demo_;
    std::vector<const LauncherApplicationItem*> result;
    if (demo) {
        rank(candidates, matched.size());
        result = best(candidates, limit);
    } else if (limit < candidates.size()) {
        keepContenders(candidates, limit, matched.size(), query);
        result = best(candidates, limit);
    } else {
        result = everyInOrder(candidates);
    }
    // Typing on, only the exact and prefix matches can fill the limit again.
    if (cutoff <= static_cast<std::size_t>(Tier::prefix) && !demo) {
        std::erase_if(matched_,
                      [](const Matched& match) { return match.match.tier > Tier::prefix; });
        hasLeadingMatchesOnly_ = true;
    }
    return result;
}

std::vector<const LauncherApplicationItem*> LauncherApplicationSearch::ranked() {
    auto all = search("");
    // Few entries share a selection key: only theirs are looked up.
    std::unordered_set<std::string_view> seen;
    const auto* first = list_->items().data();
    const auto& facts = list_->rankFacts();
    std::erase_if(all, [&](const LauncherApplicationItem* item) {
        auto entry = static_cast<std::uint32_t>(item - first);
        return facts[entry].sharesSelectionKey && !seen.insert(list_->selectionKey(entry)).second;
    });
    return all;
}

LauncherApplicationRankingMetricsMap LauncherApplicationSearch::rankingMetrics() {
    refreshUsage();
    bool demo = demo_;
    auto now = now_;
    auto count = static_cast<std::int64_t>(list_->items().size());
    LauncherApplicationRankingMetricsMap metrics;
    for (std::size_t index = 0; index < list_->items().size(); ++index) {
        std::optional<Record> usage;
        bool pinned = false;
        if (demo) {
            usage = demoLauncherUsageRecord(static_cast<std::int64_t>(index), count, now);
        } else if (const auto* record = usage_->record(static_cast<std::uint32_t>(index))) {
            usage = *record;
        }
        if (!demo) {
            pinned = list_->rankFacts()[index].dockPinned;
        }
        metrics.insert_or_assign(
            std::string(list_->canonicalPath(static_cast<std::uint32_t>(index))),
            launcherApplicationMetrics(list_->items()[index], usage ? &*usage : nullptr, pinned,
                                       now));
    }
    return metrics;
}

} // namespace tarvello
