#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherApplicationSearchCandidate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvello {

// A name matches exactly or by prefix when one of its folded texts starts with the query's, and
// by word initials when one of its initials starts with the query's compact text, so those
// matches are ranges of the prepared texts. When they fill the limit nothing worse is shown,
// and of the last tier shown only what may be among its best is ranked: the first in the
// static order, the irregular ones, and those with usage by their bounds.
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
    // Names with one folded text, one byte a character, by tier; a checked name is matched
    // once, whichever of its texts led to it.
    constexpr std::size_t tiers = 3; // exact, prefix, word initials
    std::array<std::vector<std::uint32_t>, tiers> names;
    std::array<std::size_t, tiers> counts{};
    std::vector<std::uint32_t> checkedNames;
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (forms[index].checked) {
            checkedNames.push_back(forms[index].name);
        } else {
            const std::size_t tier = index < exactEnd ? 0 : 1;
            names[tier].push_back(forms[index].name);
            counts[tier] += list.entriesNamed(forms[index].name).size();
        }
    }
    // Word initials need a query of two characters or more.
    const auto compact = query.onlyBytewiseCompactText();
    auto reachable = Tier::prefix;
    if (counts[0] + counts[1] < limit && compact.size() >= 2) {
        reachable = Tier::wordInitials;
        for (const auto& form : list.initialsStartingWith(compact)) {
            if (form.checked) {
                checkedNames.push_back(form.name);
            } else if (!list.preparedName(list.entriesNamed(form.name).front())
                            .foldedTexts()
                            .front()
                            .starts_with(text)) { // else an exact or prefix match, counted
                names[2].push_back(form.name);
                counts[2] += list.entriesNamed(form.name).size();
            }
        }
    }
    std::sort(checkedNames.begin(), checkedNames.end());
    checkedNames.erase(std::unique(checkedNames.begin(), checkedNames.end()), checkedNames.end());
    std::vector<std::pair<std::uint32_t, Tier>> checkedMatches;
    for (auto name : checkedNames) {
        const auto entries = list.entriesNamed(name);
        auto match = matchOf(query, entries.front());
        if (match && match->tier <= reachable) {
            checkedMatches.emplace_back(name, match->tier);
            counts[static_cast<std::size_t>(match->tier)] += entries.size();
        }
    }
    std::size_t reached = 0;
    std::size_t cutoffIndex = 0;
    while ((reached += counts[cutoffIndex]) < limit) {
        if (++cutoffIndex > static_cast<std::size_t>(reachable)) {
            return std::nullopt;
        }
    }
    const auto cutoff = static_cast<Tier>(cutoffIndex);
    const auto forEachOfTier = [&](Tier tier, auto visit) {
        for (auto name : names[static_cast<std::size_t>(tier)]) {
            for (auto entry : list.entriesNamed(name)) {
                visit(entry);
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
    for (std::size_t better = 0; better < cutoffIndex; ++better) {
        const auto tier = static_cast<Tier>(better);
        forEachOfTier(tier, [&](std::uint32_t entry) {
            candidates.push_back(candidate(entry, {tier, 0}, query));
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
