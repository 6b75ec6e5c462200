#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherApplicationSearchCandidate.h"

#include <algorithm>

namespace tarvello {

std::optional<LauncherNameMatcher::Tier>
LauncherApplicationSearch::leadingTier(const PreparedQuery& query, std::uint32_t name) const {
    const auto& list = *list_;
    const auto text = query.onlyFoldedText();
    const auto& summary = list.distinctNameSummary(name);
    // A plain name's folded text stands beside the other summaries' texts.
    if (summary.plain) {
        const auto folded = list.nameTexts().substr(summary.textsAt, summary.normalisedLength);
        if (!folded.starts_with(text)) {
            return std::nullopt;
        }
        return folded.size() == text.size() ? Tier::exact : Tier::prefix;
    }
    const auto& prepared = list.distinctPreparedName(name);
    const auto texts = prepared.foldedTexts();
    if (std::none_of(texts.begin(), texts.end(),
                     [&](std::string_view folded) { return folded.starts_with(text); })) {
        return std::nullopt;
    }
    if (prepared.isBytewise()) {
        return texts.front().size() == text.size() ? Tier::exact : Tier::prefix;
    }
    const auto match = LauncherNameMatcher::match(query, summary, list.nameTexts(), prepared);
    return match && match->tier <= Tier::prefix ? std::optional(match->tier) : std::nullopt;
}

// A name whose folded text starts with the query's starts with its first character, so that the
// prefix matches are among that character's exact and prefix matches, kept in static order. Only
// as many of those are read as the first `wanted` of the group need: the group is known to fill
// the limit by its names of one folded text alone, counted at preparation.
std::optional<std::vector<const LauncherApplicationItem*>>
LauncherApplicationSearch::searchLargePrefixGroup(
    const PreparedQuery& query, std::span<const LauncherPreparedApplications::NameForm> forms,
    std::size_t exactEnd, std::size_t limit) {
    const auto& list = *list_;
    const auto text = query.onlyFoldedText();
    if (text.size() < 2 || query.onlyBytewiseCompactText().empty()) {
        return std::nullopt;
    }
    const auto* first = list.characterMatches(text.front());
    if (!first) {
        return std::nullopt;
    }
    // The exact matches' texts are the query's: each name once.
    auto& candidates = candidates_;
    candidates.clear();
    for (const auto& form : forms.first(exactEnd)) {
        if (leadingTier(query, form.name) == Tier::exact) {
            for (auto entry : list.entriesNamed(form.name)) {
                candidates.push_back(candidate(entry, {Tier::exact, 0}, query));
            }
        }
    }
    if (candidates.size() >= limit) {
        return std::nullopt;
    }
    const auto wanted = limit - candidates.size();
    // The walk reads about wanted * tier / group entries; counting the group reads all of it.
    const auto group = list.uncheckedEntries(forms.subspan(exactEnd));
    const auto tier = static_cast<std::size_t>(first->tierStarts[2]);
    if (group < wanted || group * group < wanted * tier) {
        return std::nullopt;
    }
    const LauncherNameMatcher::Match match{Tier::prefix, 0};
    const auto& entries = list.entries();
    const auto inGroup = [&](std::uint32_t entry) {
        return leadingTier(query, entries[entry].name) == Tier::prefix;
    };
    // The character's exact matches are few: all of them; of its prefix matches the first.
    std::size_t taken = 0;
    for (std::size_t index = 0; index < tier; ++index) {
        const auto entry = first->entries[index];
        if (index >= first->tierStarts[1] && taken == wanted) {
            break;
        }
        if (ordersStatically(entry) && inGroup(entry)) {
            candidates.push_back(candidate(entry, match, query));
            taken += index >= first->tierStarts[1] ? 1 : 0;
        }
    }
    for (auto index = first->irregularTierStarts[0]; index < first->irregularTierStarts[2];
         ++index) {
        const auto entry = first->irregularEntries[index];
        if (!ordersStatically(entry) && inGroup(entry)) {
            candidates.push_back(candidate(entry, match, query));
        }
    }
    rank(candidates, 0);
    addBoundedContenders(
        candidates, wanted, query, [&](std::uint32_t, std::uint32_t name, const auto&) {
            return leadingTier(query, name) == Tier::prefix ? std::optional(match) : std::nullopt;
        });
    return best(candidates, limit);
}

} // namespace tarvello
