#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherApplicationSearchCandidate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvello {

namespace {

// Worse than any tier: a checked name whose texts did not settle its tier.
constexpr auto unresolved = static_cast<LauncherNameMatcher::Tier>(5);

// Whether `text` holds each byte of `part` in order.
bool holdsInOrder(std::string_view text, std::string_view part) {
    std::size_t bound = 0;
    for (std::size_t at = 0; at < text.size() && bound < part.size(); ++at) {
        bound += text[at] == part[bound] ? 1 : 0;
    }
    return bound == part.size();
}

// Far above the rounding of a compactness, far below any difference between two of them.
constexpr double compactnessMargin = 1e-9;

// The texts not read yet, once the least compactness wanted is asked for: it is not known yet,
// they are to be walked, or nothing is left to do.
enum class Rest { unknown, walked, done };

// When the names found so far give the least compactness wanted, the texts outside
// [skipBegin, skipEnd), every text of which was read, are read compactly where that costs less
// than walking them.
template <class Found, class Least>
Rest readRestCompactly(const LauncherNameTextWalk& walk, std::string_view coded, Least& leastWanted,
                       Found& found, std::size_t skipBegin, std::size_t skipEnd) {
    const auto least = leastWanted();
    if (!least) {
        return Rest::unknown;
    }
    const auto count = coded.size();
    const auto longestSpan = [&](std::size_t place) {
        auto span = count - 1;
        while (span < 2 * count && LauncherNameMatcher::compactness(count, place, place + span) >=
                                       *least - compactnessMargin) {
            ++span;
        }
        return span;
    };
    if (longestSpan(1) < count) {
        return Rest::done;
    }
    // Read one by one, texts lose what a walk shares among them.
    const auto fewerThan = (walk.size() - (skipEnd - skipBegin)) / 8;
    return walk.forEachTextHoldingInOrderCompactly(coded, longestSpan, skipBegin, skipEnd,
                                                   fewerThan, found)
               ? Rest::done
               : Rest::walked;
}

// A text whose first byte binds the subsequence's first character is more compact than any
// other binding it within as many bytes, so those texts are walked first: the compactness
// `leastWanted()` gives from their finds (the least the names shown need, when they gave
// enough) is then reached elsewhere only within a short span, the shorter the further on that
// character first stands, and a short span holds the subsequence's pairs side by side. Of the texts
// starting with the first character, only `amongStarting` when given (those an earlier walk
// found there for a part of the subsequence). True when every text was walked.
template <class Found, class Least>
bool walkInOrderBestFirst(const LauncherNameTextWalk& walk, std::string_view coded,
                          Least leastWanted, Found& found,
                          const std::vector<std::uint32_t>* amongStarting) {
    const auto starting = walk.textsStartingWith(coded.front());
    if (!starting) {
        walk.forEachTextHoldingInOrder(coded, found);
        return true;
    }
    const auto [begin, end] = *starting;
    if (amongStarting) {
        walk.forEachTextHoldingInOrder(coded, found, amongStarting);
    } else {
        walk.forEachTextHoldingInOrderWithin(coded, begin, end, found);
    }
    auto rest = readRestCompactly(walk, coded, leastWanted, found, begin, end);
    if (rest == Rest::done) {
        return false;
    }
    walk.forEachTextHoldingInOrderWithin(coded, 0, begin, found);
    // When the texts walked so far found too few, the least wanted may be known part-way through
    // those after them: the rest are then read compactly, all before them skipped as one range.
    constexpr std::size_t textsPerAsk = 512;
    for (auto at = end; at < walk.size();) {
        if (rest == Rest::unknown && (at > end || begin > 0)) { // walked since the last ask
            rest = readRestCompactly(walk, coded, leastWanted, found, 0, at);
            if (rest == Rest::done) {
                return false;
            }
        }
        const auto next =
            rest == Rest::unknown ? std::min(walk.size(), at + textsPerAsk) : walk.size();
        walk.forEachTextHoldingInOrderWithin(coded, at, next, found);
        at = next;
    }
    return true;
}

} // namespace

// A name matches exactly or by prefix when one of its folded texts starts with the query's, and
// by word initials when one of its initials starts with the query's compact text, so those
// matches are ranges of the prepared texts. When they fill the limit nothing worse is shown.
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
                             [&](const auto& form) { return form.length == text.size(); }) -
        forms.begin());
    if (auto result = searchLargePrefixGroup(query, forms, exactEnd, limit)) {
        return result;
    }
    if (auto result = searchLargeInitialsGroup(query, forms, limit)) {
        return result;
    }
    // Names with one folded text, one byte a character, by tier; a checked name is matched
    // once, whichever of its texts led to it.
    constexpr std::size_t tiers = 3; // exact, prefix, word initials
    std::vector<NameGroup> groups(tiers);
    for (std::size_t tier = 0; tier < tiers; ++tier) {
        groups[tier].match = {static_cast<Tier>(tier), 0};
    }
    // A checked name's text gives its tier outright when each character of a query of ASCII
    // characters stands for one character of the text; else the name is matched again.
    const bool ascii = !query.onlyBytewiseCompactText().empty();
    std::vector<std::pair<std::uint32_t, Tier>> checkedNames;
    const auto check = [&](std::uint32_t name, std::string_view formText,
                           LauncherNameMatcher::CharacterText LauncherNameMatcher::Form::*member,
                           std::size_t length, Tier whole, Tier part) {
        auto tier = unresolved;
        const auto* prepared = ascii ? list.distinctPreparedName(name) : nullptr;
        for (const auto* form :
             prepared ? prepared->forms() : std::array<const LauncherNameMatcher::Form*, 3>{}) {
            if (form && (form->*member).text.data() == formText.data()) {
                const auto& characters = form->*member;
                if (characters.text.size() == length) {
                    tier = whole;
                } else if (characters.ends.empty() || (characters.ends.size() >= length &&
                                                       characters.ends[length - 1] == length)) {
                    tier = part;
                }
                break;
            }
        }
        checkedNames.emplace_back(name, tier);
    };
    for (std::size_t index = 0; index < forms.size(); ++index) {
        if (forms[index].checked) {
            check(forms[index].name, forms[index].text(), &LauncherNameMatcher::Form::normalised,
                  text.size(), Tier::exact, Tier::prefix);
        } else {
            auto& group = groups[index < exactEnd ? 0 : 1];
            group.names.push_back(forms[index].name);
            group.count += list.entriesNamed(forms[index].name).size();
        }
    }
    // Word initials need a query of two characters or more.
    const auto& compact = *query.onlyCompactCharacters();
    auto reachable = Tier::prefix;
    if (groups[0].count + groups[1].count < limit && compact.characterCount() >= 2) {
        reachable = Tier::wordInitials;
        for (const auto& form : list.initialsStartingWith(compact.text)) {
            if (form.checked) {
                check(form.name, form.text(), &LauncherNameMatcher::Form::initials,
                      compact.text.size(), Tier::wordInitials, Tier::wordInitials);
            } else if (!list.foldedTexts(form.name).front().starts_with(
                           text)) { // else an exact or prefix match, counted
                groups[2].names.push_back(form.name);
                groups[2].count += list.entriesNamed(form.name).size();
            }
        }
    }
    // Each name once, with the best tier its texts gave.
    std::sort(checkedNames.begin(), checkedNames.end());
    for (std::size_t index = 0; index < checkedNames.size(); ++index) {
        const auto [name, resolved] = checkedNames[index];
        if (index > 0 && checkedNames[index - 1].first == name) {
            continue;
        }
        const auto entries = list.entriesNamed(name);
        auto tier = std::optional(resolved);
        if (resolved == unresolved) {
            auto match = matchOf(query, entries.front());
            tier = match ? std::optional(match->tier) : std::nullopt;
        }
        if (tier && *tier <= reachable) {
            auto& group = groups[static_cast<std::size_t>(*tier)];
            group.names.push_back(name);
            group.count += entries.size();
        }
    }
    const auto reached = groups[0].count + groups[1].count + groups[2].count;
    if (reached < limit) {
        if (auto result = searchLargeRunGroup(query, groups, limit - reached, limit)) {
            return result;
        }
        if (!addWalkedGroups(query, limit - reached, groups)) {
            return std::nullopt;
        }
    }
    return rankGroups(query, groups, limit);
}

const std::vector<std::uint32_t>*
LauncherApplicationSearch::WalkFinds::among(std::string_view coded, bool inOrder) {
    found.clear();
    if (!complete) {
        return nullptr;
    }
    // A text holding `coded` holds each part of it, as a run or in order.
    const bool narrows =
        inOrder ? holdsInOrder(coded, query) : coded.find(query) != std::string_view::npos;
    return narrows ? &texts : nullptr;
}

void LauncherApplicationSearch::WalkFinds::finish(std::string_view coded) {
    query = coded;
    texts.swap(found);
    found.clear();
    complete = true;
    onlyRange = false;
}

const std::vector<std::uint32_t>*
LauncherApplicationSearch::WalkFinds::amongRange(std::string_view coded) const {
    if (!onlyRange || coded.empty() || query.empty() || coded.front() != query.front()) {
        return nullptr;
    }
    return holdsInOrder(coded, query) ? &texts : nullptr;
}

void LauncherApplicationSearch::WalkFinds::finishRange(std::string_view coded,
                                                       std::pair<std::size_t, std::size_t> within) {
    query = coded;
    texts.clear();
    for (auto text : found) {
        if (text >= within.first && text < within.second) {
            texts.push_back(text);
        }
    }
    found.clear();
    onlyRange = true;
    complete = false;
}

// The substring matches are names whose folded texts hold the query's, the subsequence matches
// names whose compact texts hold its compact characters in order; neither among the leading
// groups. When a character of the query shares its code with others in the walks' texts, what
// a walk finds is a candidate, matched again.
bool LauncherApplicationSearch::addWalkedGroups(const PreparedQuery& query, std::size_t wanted,
                                                std::vector<NameGroup>& groups) {
    const auto* folded = query.onlyFoldedCharacters();
    const auto* compact = query.onlyCompactCharacters();
    const auto& list = *list_;
    constexpr std::size_t longestQuery = 255;
    if (!folded || compact->text.empty() || folded->characterCount() > longestQuery ||
        !list.foldedTextWalk().usable() || !list.compactTextWalk().usable()) {
        return false;
    }
    // None: a character of the query is in no text, so no text holds it.
    const auto run = list.foldedTextWalk().coded(*folded);
    const auto inOrder = list.compactTextWalk().coded(*compact);
    const bool exact = (!run || run->exact) && (!inOrder || inOrder->exact);
    const auto leading = ++mark_;
    for (const auto& group : groups) {
        for (auto name : group.names) {
            nameMarks_[name] = leading;
        }
    }
    // Found by the run alone, so that the group's names need no mark of their own.
    const auto heldRun = ++mark_;
    const auto seen = ++mark_;
    groups.push_back({{Tier::substring, 0}, {}, 0, exact ? heldRun : 0});
    const auto substring = groups.size() - 1;
    std::vector<std::uint32_t> names; // the subsequence matches
    const auto add = [&](std::uint32_t name, LauncherNameMatcher::Match match) {
        nameMatches_[name] = match;
        if (match.tier == Tier::subsequence) {
            names.push_back(name);
            return;
        }
        auto& group = groups[std::min(substring, static_cast<std::size_t>(match.tier))];
        group.names.push_back(name);
        group.count += list.entriesNamed(name).size();
    };
    const auto matchAgain = [&](std::uint32_t name) {
        if (nameMarks_[name] < leading) {
            nameMarks_[name] = seen;
            nameMatches_[name] = matchOf(query, list.entriesNamed(name).front());
            if (nameMatches_[name]) {
                add(name, *nameMatches_[name]);
            }
        }
    };
    if (run) {
        const auto& walk = list.foldedTextWalk();
        const auto* among = runFinds_.among(run->text, false);
        walk.forEachTextHolding(
            run->text,
            [&](std::uint32_t text) {
                runFinds_.found.push_back(text);
                const auto name = walk.nameOf(text);
                if (!exact) {
                    matchAgain(name);
                } else if (nameMarks_[name] < leading) {
                    nameMarks_[name] = heldRun;
                    groups[substring].names.push_back(name);
                    groups[substring].count += list.entriesNamed(name).size();
                }
            },
            among);
        runFinds_.finish(run->text);
    }
    if (groups[substring].count < wanted && inOrder) {
        const auto count = compact->characterCount();
        const auto& walk = list.compactTextWalk();
        const auto* among = inOrderFinds_.among(inOrder->text, true);
        // Below the least compactness wanted of the names found so far no later find is shown:
        // the least wanted only rises as more are found.
        double shownFrom = 0;
        auto onFound = [&](std::uint32_t text, std::size_t first, std::size_t last) {
            inOrderFinds_.found.push_back(text);
            if (!exact) {
                matchAgain(walk.nameOf(text));
                return;
            }
            const auto value = LauncherNameMatcher::compactness(count, first, last);
            if (value < shownFrom) {
                return;
            }
            const auto name = walk.nameOf(text);
            if (nameMarks_[name] < leading) {
                nameMarks_[name] = seen;
                add(name, {Tier::subsequence, value});
            } else if (nameMarks_[name] == seen && nameMatches_[name] &&
                       nameMatches_[name]->tier == Tier::subsequence) {
                auto& best = nameMatches_[name]->compactness;
                best = std::max(best, value);
            }
        };
        // The least compactness among the best names found so far that the grid needs.
        const auto leastWanted = [&]() -> std::optional<double> {
            const auto needed = wanted - groups[substring].count;
            if (names.size() < needed) {
                return std::nullopt;
            }
            std::vector<double> values;
            values.reserve(names.size());
            for (auto name : names) {
                values.push_back(nameMatches_[name]->compactness);
            }
            std::nth_element(values.begin(),
                             values.begin() + static_cast<std::ptrdiff_t>(needed - 1), values.end(),
                             std::greater<>());
            shownFrom = values[needed - 1];
            return shownFrom;
        };
        if (!exact || among) {
            walk.forEachTextHoldingInOrder(inOrder->text, onFound, among);
            inOrderFinds_.finish(inOrder->text);
        } else if (walkInOrderBestFirst(walk, inOrder->text, leastWanted, onFound,
                                        inOrderFinds_.amongRange(inOrder->text))) {
            LauncherNameTextWalk::sortFound(inOrderFinds_.found);
            inOrderFinds_.finish(inOrder->text);
        } else {
            inOrderFinds_.finishRange(inOrder->text,
                                      *walk.textsStartingWith(inOrder->text.front()));
        }
    }
    // The subsequence matches by compactness, best first, a group for each; only as many as
    // may be shown, with those as compact as the last of them.
    const auto compactness = [&](std::uint32_t name) { return nameMatches_[name]->compactness; };
    const auto byCompactness = [&](std::uint32_t lhs, std::uint32_t rhs) {
        return compactness(lhs) > compactness(rhs);
    };
    const auto needed = wanted - std::min(wanted, groups[substring].count);
    if (needed == 0) {
        names.clear();
    } else if (names.size() > needed) {
        std::nth_element(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(needed - 1),
                         names.end(), byCompactness);
        const auto least = compactness(names[needed - 1]);
        names.erase(std::partition(names.begin(), names.end(),
                                   [&](std::uint32_t name) { return compactness(name) >= least; }),
                    names.end());
    }
    std::sort(names.begin(), names.end(), byCompactness);
    for (auto name : names) {
        const auto match = *nameMatches_[name];
        if (groups.back().match != match) {
            groups.push_back({match, {}, 0, 0});
        }
        groups.back().names.push_back(name);
        groups.back().count += list.entriesNamed(name).size();
    }
    return true;
}

// Every entry of the groups before the one that fills the limit, then of that group only what
// may be among its best: the first in the static order, the irregular ones, and those with
// usage by their bounds. When no group fills it, every match.
std::vector<const LauncherApplicationItem*>
LauncherApplicationSearch::rankGroups(const PreparedQuery& query,
                                      const std::vector<NameGroup>& groups, std::size_t limit) {
    const auto& list = *list_;
    std::size_t cutoff = 0;
    for (std::size_t reached = 0; cutoff < groups.size(); ++cutoff) {
        if ((reached += groups[cutoff].count) >= limit) {
            break;
        }
    }
    auto& candidates = candidates_;
    candidates.clear();
    for (std::size_t better = 0; better < std::min(cutoff, groups.size()); ++better) {
        for (auto name : groups[better].names) {
            for (auto entry : list.entriesNamed(name)) {
                candidates.push_back(candidate(entry, groups[better].match, query));
            }
        }
    }
    if (cutoff == groups.size()) {
        rank(candidates, 0);
        return best(candidates, limit);
    }
    const auto match = groups[cutoff].match;
    const auto wanted = limit - candidates.size();
    // A group holding many entries is met early in the static order: walking it costs less
    // than looking at each of its entries, which lie anywhere in the list while the walk reads
    // two lists in order.
    constexpr std::size_t walkedPerLookedAt = 4;
    const auto count = groups[cutoff].count;
    if (count * count * walkedPerLookedAt > wanted * list.entries().size()) {
        addFirstOfLargeGroup(query, groups[cutoff], wanted);
        return best(candidates, limit);
    }
    // The first `wanted` in the static order, kept as a heap with the last of them on top.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> first;
    std::vector<std::uint32_t> bounded;
    const auto& ranks = list.staticRanks();
    const auto& used = usage_->used;
    for (auto name : groups[cutoff].names) {
        for (auto entry : list.entriesNamed(name)) {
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
                candidates.push_back(candidate(entry, match, query));
            }
        }
    }
    for (const auto& [order, entry] : first) {
        candidates.push_back(candidate(entry, match, query));
    }
    // Ranking a few entries outright costs less than walking every entry with usage by bound.
    constexpr std::size_t walkedPerRanked = 16;
    if (bounded.size() <= wanted ||
        bounded.size() * walkedPerRanked <= usage_->boundedEntries.size()) {
        for (auto entry : bounded) {
            candidates.push_back(candidate(entry, match, query));
        }
        rank(candidates, 0);
    } else {
        ++mark_;
        for (auto entry : bounded) {
            marks_[entry] = mark_;
        }
        rank(candidates, 0);
        addBoundedContenders(
            candidates, wanted, query, [&](std::uint32_t entry, std::uint32_t, const auto&) {
                return marks_[entry] == mark_ ? std::optional(match) : std::nullopt;
            });
    }
    return best(candidates, limit);
}

} // namespace tarvello
