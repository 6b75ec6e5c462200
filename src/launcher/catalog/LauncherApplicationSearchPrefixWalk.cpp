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
    const auto* prepared = list.distinctPreparedName(name);
    const auto texts = prepared->foldedTexts();
    if (std::none_of(texts.begin(), texts.end(),
                     [&](std::string_view folded) { return folded.starts_with(text); })) {
        return std::nullopt;
    }
    if (prepared->isBytewise()) {
        return texts.front().size() == text.size() ? Tier::exact : Tier::prefix;
    }
    const auto match = LauncherNameMatcher::match(query, summary, list.nameTexts(), prepared);
    return match && match->tier <= Tier::prefix ? std::optional(match->tier) : std::nullopt;
}

// The character's exact matches and `others` are few: all of them; of its prefix matches only
// the first of the group in static order. Those with usage go by their bounds.
void LauncherApplicationSearch::addFirstOfCharacterMatches(
    const PreparedQuery& query, char character, std::size_t side, char second,
    std::span<const std::uint32_t> others, const std::function<bool(std::uint32_t name)>& inGroup,
    LauncherNameMatcher::Match match, std::size_t wanted) {
    const auto& first = *list_->characterMatches(character);
    const auto& entries = list_->entries();
    auto& candidates = candidates_;
    std::size_t taken = 0;
    for (std::size_t index = 0; index < first.tierStarts[2]; ++index) {
        const auto entry = first.entries[index];
        if (index >= first.tierStarts[1] && taken == wanted) {
            break;
        }
        const auto held = first.leadingSeconds[index][side];
        if ((held == 0 || held == second) && ordersStatically(entry) &&
            inGroup(entries[entry].name)) {
            candidates.push_back(candidate(entry, match, query));
            taken += index >= first.tierStarts[1] ? 1 : 0;
        }
    }
    for (auto index = first.irregularTierStarts[0]; index < first.irregularTierStarts[2]; ++index) {
        const auto entry = first.irregularEntries[index];
        if (!ordersStatically(entry) && inGroup(entries[entry].name)) {
            candidates.push_back(candidate(entry, match, query));
        }
    }
    for (auto entry : others) {
        if (!isBounded(entry) && inGroup(entries[entry].name)) {
            candidates.push_back(candidate(entry, match, query));
        }
    }
    rank(candidates, 0);
    const auto bit = static_cast<unsigned char>(character);
    const BoundedPlaces places{.places = usage_->boundedByCharacter[bit],
                               .seconds = usage_->boundedSecondsByCharacter[bit],
                               .side = side,
                               .second = second};
    addBoundedContenders(
        candidates, wanted, query,
        [&](std::uint32_t, std::uint32_t name, const auto&) {
            return inGroup(name) ? std::optional(match) : std::nullopt;
        },
        &places);
}

// A name whose folded text starts with the query's starts with its first character, so that the
// prefix matches are among that character's exact and prefix matches, kept in static order. The
// group is known to fill the limit by its names of one folded text alone, counted at
// preparation.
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
    addFirstOfCharacterMatches(
        query, text.front(), 0, text[1], {},
        [&](std::uint32_t name) { return leadingTier(query, name) == Tier::prefix; },
        {Tier::prefix, 0}, wanted);
    return best(candidates, limit);
}

// Word initials start with the query's first character, and so mostly does the name: the
// others are kept apart at preparation. The exact and prefix matches are few here: all of them.
std::optional<std::vector<const LauncherApplicationItem*>>
LauncherApplicationSearch::searchLargeInitialsGroup(
    const PreparedQuery& query, std::span<const LauncherPreparedApplications::NameForm> forms,
    std::size_t limit) {
    const auto& list = *list_;
    const auto compact = query.onlyBytewiseCompactText();
    if (compact.size() < 2 || list.uncheckedEntries(forms) >= limit) {
        return std::nullopt;
    }
    const auto* first = list.characterMatches(compact.front());
    if (!first) {
        return std::nullopt;
    }
    const auto seen = ++mark_;
    const auto leading = ++mark_;
    auto& candidates = candidates_;
    candidates.clear();
    for (const auto& form : forms) {
        if (nameMarks_[form.name] >= seen) {
            continue;
        }
        const auto tier = leadingTier(query, form.name);
        nameMarks_[form.name] = tier ? leading : seen;
        for (auto entry : tier ? list.entriesNamed(form.name) : std::span<const std::uint32_t>()) {
            candidates.push_back(candidate(entry, {*tier, 0}, query));
        }
    }
    if (candidates.size() >= limit) {
        return std::nullopt;
    }
    const auto wanted = limit - candidates.size();
    // Names of one folded text counted among the initials' may be exact or prefix matches.
    const auto initials = list.uncheckedInitialsEntries(list.initialsStartingWith(compact));
    const auto group = initials - std::min(initials, candidates.size());
    const auto walked = first->tierStarts[2] + first->otherInitialsEntries.size();
    if (group < wanted || group * group < wanted * walked) {
        return std::nullopt;
    }
    const auto inGroup = [&](std::uint32_t name) {
        if (nameMarks_[name] == leading) {
            return false;
        }
        const auto& summary = list.distinctNameSummary(name);
        if (summary.plain) {
            return list.nameTexts()
                .substr(summary.textsAt + summary.normalisedLength + summary.compactLength,
                        summary.initialsLength)
                .starts_with(compact);
        }
        const auto* prepared = list.distinctPreparedName(name);
        const auto texts = prepared->initialsTexts();
        if (std::none_of(texts.begin(), texts.end(),
                         [&](std::string_view text) { return text.starts_with(compact); })) {
            return false;
        }
        const auto match = LauncherNameMatcher::match(query, summary, list.nameTexts(), prepared);
        return match && match->tier == Tier::wordInitials;
    };
    addFirstOfCharacterMatches(query, compact.front(), 1, compact[1], first->otherInitialsEntries,
                               inGroup, {Tier::wordInitials, 0}, wanted);
    return best(candidates, limit);
}

} // namespace tarvello
