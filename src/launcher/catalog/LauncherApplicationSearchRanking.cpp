#include "launcher/catalog/LauncherApplicationSearchCandidate.h"
#include "launcher/catalog/LauncherDemoFixtures.h"

#include <algorithm>

namespace tarvello {

namespace {

using Record = LauncherApplicationUsageRecord;

template <class T>
int descending(T lhs, T rhs) {
    return lhs == rhs ? 0 : (lhs > rhs ? -1 : 1);
}

// Far above the rounding of any score, far below any difference between two of them.
constexpr double boundMargin = 1e-9;

} // namespace

void LauncherApplicationSearch::rank(std::span<Candidate> candidates,
                                     std::size_t matchedCount) const {
    const auto& facts = list_->rankFacts();
    bool demo = demo_;
    auto now = now_;
    auto count = static_cast<std::int64_t>(matchedCount);
    for (auto& candidate : candidates) {
        const auto& source = facts[candidate.sourceEntry];
        std::optional<Record> demoUsage;
        const Record* usage = nullptr;
        bool pinned = false;
        if (demo) {
            demoUsage = demoLauncherUsageRecord(candidate.sourcePosition, count, now);
            usage = demoUsage ? &*demoUsage : nullptr;
        } else {
            usage = usage_->record(candidate.sourceEntry);
            pinned = source.dockPinned;
        }
        auto metrics = launcherApplicationMetrics(source.runningStatePriority, source.addedAt(),
                                                  usage, pinned, now);
        const auto& own = facts[candidate.entry];
        candidate.running = own.running;
        candidate.score = metrics.score;
        candidate.lastUsed = metrics.lastUsedAt ? metrics.lastUsedAt->secondsSinceReferenceDate : 0;
        candidate.usageCount = metrics.usageCount;
        candidate.runningStatePriority = metrics.runningStatePriority;
        candidate.added = launcherDistantPastSeconds;
        if (metrics.addedAt) {
            candidate.added = metrics.addedAt->secondsSinceReferenceDate;
        } else if (own.hasAddedAt) {
            candidate.added = own.added;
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
    const auto& list = *list_;
    if (list.nameOrder(lhs.entry) != list.nameOrder(rhs.entry)) {
        return list.nameOrder(lhs.entry) < list.nameOrder(rhs.entry);
    }
    if (int keys = list.selectionKey(lhs.entry).compare(list.selectionKey(rhs.entry)); keys != 0) {
        return keys < 0;
    }
    return lhs.position < rhs.position; // as a stable sort leaves them
}

// Without usage an entry with a static rank is placed by that rank alone.
bool LauncherApplicationSearch::ordersStatically(std::uint32_t entry) const {
    return list_->rankFacts()[entry].hasStaticRank && !usage_->record(entry);
}

bool LauncherApplicationSearch::isBounded(std::uint32_t entry) const {
    const auto& facts = list_->rankFacts()[entry];
    return facts.hasStaticRank && !facts.running && usage_->record(entry) != nullptr;
}

// Candidates must be ranked.
std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::best(std::vector<Candidate>& candidates, std::size_t limit) const {
    auto kept = std::min(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                      candidates.end(), [this](const Candidate& lhs, const Candidate& rhs) {
                          return isBefore(lhs, rhs);
                      });
    std::vector<const LauncherApplicationItem*> result;
    result.reserve(kept);
    for (std::size_t index = 0; index < kept; ++index) {
        result.push_back(&list_->items()[candidates[index].entry]);
    }
    return result;
}

// Those without usage come in the static order, alike matches together; only those that the
// others are placed among need their metrics, and only the others are sorted.
std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::everyInOrder(std::vector<Candidate>& candidates) {
    const auto split =
        std::partition(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
            return !ordersStatically(candidate.entry);
        });
    const std::span<Candidate> others(candidates.begin(), split);
    rank(others, 0);
    std::sort(others.begin(), others.end(),
              [this](const Candidate& lhs, const Candidate& rhs) { return isBefore(lhs, rhs); });
    std::vector<std::uint32_t> statics; // into `candidates`
    statics.reserve(static_cast<std::size_t>(candidates.end() - split));
    const auto& ordered = list_->staticallyOrdered();
    if (static_cast<std::size_t>(candidates.end() - split) * 16 < ordered.size()) {
        for (auto at = split; at != candidates.end(); ++at) {
            statics.push_back(static_cast<std::uint32_t>(at - candidates.begin()));
        }
        const auto& ranks = list_->staticRanks();
        std::sort(statics.begin(), statics.end(), [&](std::uint32_t lhs, std::uint32_t rhs) {
            return ranks[candidates[lhs].entry] < ranks[candidates[rhs].entry];
        });
    } else {
        ++mark_;
        slots_.resize(list_->entries().size());
        for (auto at = split; at != candidates.end(); ++at) {
            marks_[at->entry] = mark_;
            slots_[at->entry] = static_cast<std::uint32_t>(at - candidates.begin());
        }
        for (auto entry : ordered) {
            if (marks_[entry] == mark_) {
                statics.push_back(slots_[entry]);
            }
        }
    }
    const auto byMatch = [&](std::uint32_t lhs, std::uint32_t rhs) {
        const auto& left = candidates[lhs].match;
        const auto& right = candidates[rhs].match;
        return left.tier != right.tier ? left.tier < right.tier
                                       : left.compactness > right.compactness;
    };
    if (!std::is_sorted(statics.begin(), statics.end(), byMatch)) {
        std::stable_sort(statics.begin(), statics.end(), byMatch);
    }
    std::vector<const LauncherApplicationItem*> result;
    result.reserve(candidates.size());
    const auto* items = list_->items().data();
    auto other = others.begin();
    for (auto index : statics) {
        auto& next = candidates[index];
        if (other != others.end()) {
            rank({&next, 1}, 0);
            for (; other != others.end() && isBefore(*other, next); ++other) {
                result.push_back(items + other->entry);
            }
        }
        result.push_back(items + next.entry);
    }
    for (; other != others.end(); ++other) {
        result.push_back(items + other->entry);
    }
    return result;
}

// Keeps, ranked, only the candidates that may be among the best `kept`: by the static order
// those without usage, by their bound those with usage, and every other one.
void LauncherApplicationSearch::keepContenders(std::vector<Candidate>& candidates, std::size_t kept,
                                               std::size_t matchedCount,
                                               const PreparedQuery& query) {
    const auto& facts = list_->rankFacts();
    auto staticBefore = [&](const Candidate& lhs, const Candidate& rhs) {
        if (lhs.match.tier != rhs.match.tier) {
            return lhs.match.tier < rhs.match.tier;
        }
        if (lhs.match.compactness != rhs.match.compactness) {
            return lhs.match.compactness > rhs.match.compactness;
        }
        return facts[lhs.entry].staticRank < facts[rhs.entry].staticRank;
    };
    auto first = candidates.begin();
    auto middle = std::partition(first, candidates.end(), [&](const Candidate& candidate) {
        return ordersStatically(candidate.entry);
    });
    if (static_cast<std::size_t>(middle - first) > kept) {
        std::nth_element(first, first + static_cast<std::ptrdiff_t>(kept), middle, staticBefore);
        middle = std::move(middle, candidates.end(), first + static_cast<std::ptrdiff_t>(kept));
        candidates.erase(middle, candidates.end());
    }
    // Those with usage in the last tier shown, when it has no compactness, go by their bounds.
    auto worst = std::max_element(candidates.begin(), candidates.end(), staticBefore);
    auto tier = worst->match.tier;
    auto bounded = [&](const Candidate& candidate) {
        return candidate.match.tier == tier && tier != Tier::subsequence &&
               isBounded(candidate.entry);
    };
    auto boundedCount =
        static_cast<std::size_t>(std::count_if(candidates.begin(), candidates.end(), bounded));
    // Worth it when they are many and not too few of all those with usage: the walk down the
    // bounds then meets enough of them early.
    if (boundedCount > kept && boundedCount * 8 > usage_->boundedEntries.size()) {
        ++mark_;
        for (const auto& candidate : candidates) {
            if (bounded(candidate)) {
                marks_[candidate.entry] = mark_;
            }
        }
        std::erase_if(candidates, bounded);
        rank(candidates, matchedCount);
        addBoundedContenders(
            candidates, kept, query, [&](std::uint32_t entry, std::uint32_t, const auto&) {
                return marks_[entry] == mark_ ? std::optional(LauncherNameMatcher::Match{tier, 0})
                                              : std::nullopt;
            });
        return;
    }
    rank(candidates, matchedCount);
}

void LauncherApplicationSearch::addBoundedContenders(std::vector<Candidate>& candidates,
                                                     std::size_t wanted, const PreparedQuery& query,
                                                     const Acceptance& accepts,
                                                     const BoundedPlaces* among) const {
    if (wanted == 0) {
        return;
    }
    const auto& entries = usage_->boundedEntries;
    const auto& bounds = usage_->bounds;
    const auto& names = usage_->boundedNames;
    const auto& summaries = usage_->boundedSummaries;
    const auto& settledRunEnds = usage_->settledRunEnds;
    const auto& needed = query.localeBytes();
    const auto& alternative = query.plainBytes();
    // The bounds hold from the time they were taken on; a clock set back voids them.
    bool boundsHold = now_ >= usage_->boundsTakenAt;
    auto worse = [this](const Candidate& lhs, const Candidate& rhs) { return isBefore(lhs, rhs); };
    std::vector<Candidate> kept; // a heap, the worst kept on top
    const auto* places = among ? &among->places : nullptr;
    const auto count = places ? places->size() : entries.size();
    for (std::size_t at = 0; at < count; ++at) {
        const std::size_t index = places ? (*places)[at] : at;
        if (boundsHold && kept.size() == wanted) {
            if (bounds[index] + boundMargin < kept.front().score) {
                break;
            }
            // Every acceptance of one walk gives one match: the ties break alike.
            if (auto runEnd = settledRunEnds[index]; runEnd != 0) {
                Candidate probe{.entry = entries[index],
                                .position = entries[index],
                                .match = kept.front().match,
                                .sourceEntry = entries[index],
                                .sourcePosition = entries[index]};
                rank({&probe, 1}, 0);
                if (!isBefore(probe, kept.front())) {
                    at = among ? static_cast<std::size_t>(
                                     std::lower_bound(places->begin() +
                                                          static_cast<std::ptrdiff_t>(at),
                                                      places->end(), runEnd) -
                                     places->begin()) -
                                     1
                               : runEnd - 1;
                    continue;
                }
            }
        }
        if (among) {
            const auto held = among->seconds[at][among->side];
            if (held != 0 && held != among->second) {
                continue;
            }
        }
        // A name lacking a byte the query needs cannot match it.
        const auto& held = summaries[index].bytes;
        if (((needed[0] & ~held[0]) | (needed[1] & ~held[1])) != 0 &&
            ((alternative[0] & ~held[0]) | (alternative[1] & ~held[1])) != 0) {
            continue;
        }
        auto match = accepts(entries[index], names[index], summaries[index]);
        if (!match) {
            continue;
        }
        Candidate candidate{.entry = entries[index],
                            .position = entries[index],
                            .match = *match,
                            .sourceEntry = entries[index],
                            .sourcePosition = entries[index]};
        rank({&candidate, 1}, 0);
        if (kept.size() == wanted) {
            if (!isBefore(candidate, kept.front())) {
                continue;
            }
            std::pop_heap(kept.begin(), kept.end(), worse);
            kept.back() = candidate;
        } else {
            kept.push_back(candidate);
        }
        std::push_heap(kept.begin(), kept.end(), worse);
    }
    candidates.insert(candidates.end(), kept.begin(), kept.end());
}

} // namespace tarvello
