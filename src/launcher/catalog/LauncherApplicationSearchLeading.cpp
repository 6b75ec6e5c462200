#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherApplicationSearchCandidate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvello {

// A name matches exactly or by prefix when one of its folded texts starts with the query's, so
// those matches are a range of the prepared texts. When they fill the limit nothing worse is
// shown, and of the last tier shown only what may be among its best is ranked: the first in
// the static order, the irregular ones, and those with usage by their bounds.
std::optional<std::vector<const LauncherApplicationItem*>>
LauncherApplicationSearch::searchLeading(const PreparedQuery& query, std::size_t limit) {
    const auto text = query.onlyFoldedText();
    if (text.empty()) {
        return std::nullopt;
    }
    const auto& list = *list_;
    const auto forms = list.formsStartingWith(text);
    const auto exactEnd = static_cast<std::size_t>(
        std::partition_point(forms.begin(), forms.end(),
                             [&](const auto& form) { return form.text.size() == text.size(); }) -
        forms.begin());
    // A checked name is matched once, whichever of its texts led to it.
    std::array<std::size_t, 2> counts{}; // exact, prefix
    std::vector<std::uint32_t> checkedNames;
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (forms[index].checked) {
            checkedNames.push_back(forms[index].name);
        } else {
            counts[index < exactEnd ? 0 : 1] += list.entriesNamed(forms[index].name).size();
        }
    }
    std::sort(checkedNames.begin(), checkedNames.end());
    checkedNames.erase(std::unique(checkedNames.begin(), checkedNames.end()), checkedNames.end());
    std::vector<std::pair<std::uint32_t, Tier>> checkedMatches;
    for (auto name : checkedNames) {
        const auto entries = list.entriesNamed(name);
        auto match = matchOf(query, entries.front());
        if (match && match->tier <= Tier::prefix) {
            checkedMatches.emplace_back(name, match->tier);
            counts[static_cast<std::size_t>(match->tier)] += entries.size();
        }
    }
    if (counts[0] + counts[1] < limit) {
        return std::nullopt;
    }
    const auto cutoff = counts[0] >= limit ? Tier::exact : Tier::prefix;
    const auto forEachOfTier = [&](Tier tier, auto visit) {
        const bool exact = tier == Tier::exact;
        for (auto index = exact ? 0 : exactEnd; index < (exact ? exactEnd : forms.size());
             ++index) {
            if (!forms[index].checked) {
                for (auto entry : list.entriesNamed(forms[index].name)) {
                    visit(entry);
                }
            }
        }
        for (const auto& [name, matched] : checkedMatches) {
            if (matched == tier) {
                for (auto entry : list.entriesNamed(name)) {
                    visit(entry);
                }
            }
        }
    };
    auto& candidates = candidates_;
    candidates.clear();
    if (cutoff == Tier::prefix) {
        forEachOfTier(Tier::exact, [&](std::uint32_t entry) {
            candidates.push_back(candidate(entry, {Tier::exact, 0}, query));
        });
    }
    const auto wanted = limit - candidates.size();
    // The first `wanted` in the static order, kept as a heap with the last of them on top.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> first;
    std::vector<std::uint32_t> bounded;
    const auto& ranks = list.staticRanks();
    const auto& used = usage_->used;
    forEachOfTier(cutoff, [&](std::uint32_t entry) {
        const auto order = ranks[entry];
        const bool hasUsage = ((used[entry / 64] >> (entry % 64)) & 1U) != 0;
        if (order != LauncherPreparedApplications::none && !hasUsage) {
            if (first.size() < wanted) {
                first.emplace_back(order, entry);
                std::push_heap(first.begin(), first.end());
            } else if (wanted > 0 && order < first.front().first) {
                std::pop_heap(first.begin(), first.end());
                first.back() = {order, entry};
                std::push_heap(first.begin(), first.end());
            }
        } else if (order != LauncherPreparedApplications::none &&
                   !list.rankFacts()[entry].running) {
            bounded.push_back(entry);
        } else {
            candidates.push_back(candidate(entry, {cutoff, 0}, query));
        }
    });
    for (const auto& [order, entry] : first) {
        candidates.push_back(candidate(entry, {cutoff, 0}, query));
    }
    if (bounded.size() <= wanted) {
        for (auto entry : bounded) {
            candidates.push_back(candidate(entry, {cutoff, 0}, query));
        }
        rank(candidates, 0);
    } else {
        ++mark_;
        for (auto entry : bounded) {
            marks_[entry] = mark_;
        }
        rank(candidates, 0);
        addBoundedContenders(candidates, wanted, [&](std::uint32_t entry) {
            return marks_[entry] == mark_ ? std::optional(LauncherNameMatcher::Match{cutoff, 0})
                                          : std::nullopt;
        });
    }
    return best(candidates, limit);
}

} // namespace tarvello
