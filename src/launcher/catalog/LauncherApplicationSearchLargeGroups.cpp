#include "launcher/catalog/LauncherApplicationSearch.h"
#include "launcher/catalog/LauncherApplicationSearchCandidate.h"

namespace tarvello {

template <class InGroup>
bool LauncherApplicationSearch::addFirstInStaticOrder(const PreparedQuery& query,
                                                      LauncherNameMatcher::Match match,
                                                      const InGroup& inGroup, std::size_t wanted,
                                                      std::size_t walked) {
    const auto& list = *list_;
    const auto& used = usage_->used;
    const auto hasUsage = [&](std::uint32_t entry) {
        return ((used[entry / 64] >> (entry % 64)) & 1U) != 0;
    };
    auto& candidates = candidates_;
    const auto& ordered = list.staticallyOrdered();
    const auto& orderedNames = list.staticallyOrderedNames();
    std::size_t taken = 0;
    for (std::size_t index = 0; index < std::min(ordered.size(), walked) && taken < wanted;
         ++index) {
        const auto entry = ordered[index];
        if (!hasUsage(entry) && inGroup(orderedNames[index])) {
            candidates.push_back(candidate(entry, match, query));
            ++taken;
        }
    }
    if (taken < wanted && walked < ordered.size()) {
        return false;
    }
    // Those the static order places without metrics were met above.
    const auto& irregular = list.irregularEntries();
    for (std::size_t index = 0; index < irregular.size(); ++index) {
        const auto entry = irregular[index];
        if (!(list.staticRanks()[entry] != LauncherPreparedApplications::none &&
              !hasUsage(entry)) &&
            inGroup(list.irregularNames()[index])) {
            candidates.push_back(candidate(entry, match, query));
        }
    }
    rank(candidates, 0);
    addBoundedContenders(candidates, wanted, query,
                         [&](std::uint32_t, std::uint32_t name, const auto&) {
                             return inGroup(name) ? std::optional(match) : std::nullopt;
                         });
    return true;
}

void LauncherApplicationSearch::addFirstOfLargeGroup(const PreparedQuery& query,
                                                     const NameGroup& group, std::size_t wanted) {
    const auto mark = group.mark != 0 ? group.mark : ++mark_;
    if (group.mark == 0) {
        for (auto name : group.names) {
            nameMarks_[name] = mark;
        }
    }
    addFirstInStaticOrder(
        query, group.match, [&](std::uint32_t name) { return nameMarks_[name] == mark; }, wanted,
        list_->staticallyOrdered().size());
}

std::optional<std::vector<const LauncherApplicationItem*>>
LauncherApplicationSearch::searchLargeRunGroup(const PreparedQuery& query,
                                               const std::vector<NameGroup>& leading,
                                               std::size_t wanted, std::size_t limit) {
    const auto& list = *list_;
    const auto& walk = list.foldedTextWalk();
    const auto* folded = query.onlyFoldedCharacters();
    if (!folded || folded->characterCount() < 2 || !walk.usable() ||
        wanted >= list.entries().size()) {
        return std::nullopt;
    }
    // A run of two bytes is held by the texts holding it as a pair, which the walk counts; a
    // longer one mostly by far fewer texts than any of its pairs.
    const auto run = walk.coded(*folded);
    if (!run || run->text.size() != 2) {
        return std::nullopt;
    }
    // The static order meets a group holding `held` of the texts about every size / held
    // entries. Matching a name met costs a few texts read by a walk, which reads `held` texts.
    constexpr std::size_t matchedPerRead = 4;
    const auto held = walk.textsHoldingAtMost(run->text);
    if (held * held < matchedPerRead * wanted * walk.size()) {
        return std::nullopt;
    }
    // Four times as far as its share of the texts leads to expect, then the texts are read.
    const auto walked = 4 * wanted * walk.size() / held;
    if (walked >= list.staticallyOrdered().size()) {
        return std::nullopt;
    }
    const auto leadingMark = ++mark_;
    for (const auto& group : leading) {
        for (auto name : group.names) {
            nameMarks_[name] = leadingMark;
        }
    }
    const auto matched = ++mark_;
    const LauncherNameMatcher::Match substring{Tier::substring, 0};
    const auto inGroup = [&](std::uint32_t name) {
        if (nameMarks_[name] == leadingMark) {
            return false;
        }
        if (nameMarks_[name] != matched) {
            nameMarks_[name] = matched;
            nameMatches_[name] =
                LauncherNameMatcher::match(query, list.distinctNameSummary(name), list.nameTexts(),
                                           list.distinctPreparedName(name));
        }
        return nameMatches_[name] == substring;
    };
    auto& candidates = candidates_;
    candidates.clear();
    for (const auto& group : leading) {
        for (auto name : group.names) {
            for (auto entry : list.entriesNamed(name)) {
                candidates.push_back(candidate(entry, group.match, query));
            }
        }
    }
    if (!addFirstInStaticOrder(query, substring, inGroup, wanted, walked)) {
        return std::nullopt;
    }
    return best(candidates, limit);
}

} // namespace tarvello
