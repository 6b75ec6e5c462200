#include "launcher/catalog/LauncherPreparedApplications.h"

#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/StringComparison.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <malloc.h>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

namespace {

struct PathEntries {
    std::uint32_t last = 0;
    std::uint32_t count = 0;
};

// Running items first, by name; then the pinned ones and then the others, each latest added
// first. Without usage a score is the Dock bonus plus the novelty, and the novelty only grows
// with the added date and never reaches the Dock bonus, so this is the ranking at any time.
std::vector<std::uint32_t>
assignStaticRanks(const LauncherPreparedApplications& list,
                  std::vector<LauncherPreparedApplications::RankFacts>& facts) {
    auto group = [&](std::uint32_t index) {
        return facts[index].running ? 0 : (facts[index].dockPinned ? 1 : 2);
    };
    auto added = [&](std::uint32_t index) {
        return facts[index].hasAddedAt ? facts[index].added : launcherDistantPastSeconds;
    };
    std::vector<std::uint32_t> order(list.entries().size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::uint32_t lhs, std::uint32_t rhs) {
        if (group(lhs) != group(rhs)) {
            return group(lhs) < group(rhs);
        }
        if (group(lhs) != 0 && added(lhs) != added(rhs)) {
            return added(lhs) > added(rhs);
        }
        if (list.nameOrder(lhs) != list.nameOrder(rhs)) {
            return list.nameOrder(lhs) < list.nameOrder(rhs);
        }
        if (int keys = list.selectionKey(lhs).compare(list.selectionKey(rhs)); keys != 0) {
            return keys < 0;
        }
        return lhs < rhs;
    });
    for (std::uint32_t rank = 0; rank < order.size(); ++rank) {
        facts[order[rank]].staticRank = rank;
    }
    return order;
}

using CharacterMatches = LauncherPreparedApplications::CharacterMatches;

// The byte after the first that a query of ASCII characters must have for one of `texts` to
// start with it: none can when the texts hold no such byte there (0x80), any may when they hold
// several (0).
char secondByte(const std::array<std::string_view, 3>& texts) {
    char found = 0;
    for (auto text : texts) {
        if (text.size() < 2 || static_cast<unsigned char>(text[1]) >= 0x80) {
            continue;
        }
        if (text[1] == 0 || (found != 0 && found != text[1])) {
            return 0;
        }
        found = text[1];
    }
    return found != 0 ? found : static_cast<char>(0x80);
}

// Appends per-tier lists one after another, noting where each tier starts.
void flatten(const std::array<std::vector<std::uint32_t>, 5>& tiers,
             std::vector<std::uint32_t>& entries, std::array<std::uint32_t, 6>& starts) {
    for (std::size_t tier = 0; tier < tiers.size(); ++tier) {
        starts[tier] = static_cast<std::uint32_t>(entries.size());
        entries.insert(entries.end(), tiers[tier].begin(), tiers[tier].end());
    }
    starts[tiers.size()] = static_cast<std::uint32_t>(entries.size());
}

using TextRef = LauncherPreparedApplications::TextRef;

LauncherPreparedApplications::NameForm nameForm(std::string_view text, std::uint32_t name,
                                                bool checked) {
    return {.data = text.data(),
            .length = static_cast<std::uint32_t>(text.size()),
            .name = name,
            .checked = checked};
}

TextRef append(std::string& texts, std::string_view text) {
    TextRef ref{static_cast<std::uint32_t>(texts.size()), static_cast<std::uint32_t>(text.size())};
    texts += text;
    return ref;
}

// Each distinct name once, however many items bear it.
struct DistinctNames {
    std::vector<std::string_view> texts;
    std::vector<std::uint32_t> nameOfItem;
};

DistinctNames distinctNames(const std::vector<LauncherApplicationItem>& items) {
    DistinctNames names;
    std::unordered_map<std::string_view, std::uint32_t> slots;
    names.nameOfItem.reserve(items.size());
    for (const auto& item : items) {
        auto [slot, isNew] =
            slots.try_emplace(item.name, static_cast<std::uint32_t>(names.texts.size()));
        if (isNew) {
            names.texts.push_back(item.name);
        }
        names.nameOfItem.push_back(slot->second);
    }
    return names;
}

// Sort keys one after another in one text, the n-th from `starts[n]` to `starts[n + 1]`: one
// allocation instead of one per name, which would leave holes among the list's own.
struct SortKeys {
    std::string keys;
    std::vector<std::size_t> starts{0};

    std::string_view key(std::uint32_t at) const {
        return std::string_view(keys).substr(starts[at], starts[at + 1] - starts[at]);
    }
};

// Each name's place among the sort keys in byte order, equal keys sharing one: ties are broken
// by comparing places, not keys, and the keys need not be kept.
std::vector<std::uint32_t> nameOrders(const SortKeys& sortKeys) {
    std::vector<std::uint32_t> sorted(sortKeys.starts.size() - 1);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t lhs, std::uint32_t rhs) {
        return sortKeys.key(lhs) < sortKeys.key(rhs);
    });
    std::vector<std::uint32_t> orders(sorted.size());
    std::uint32_t place = 0;
    for (std::size_t at = 0; at < sorted.size(); ++at) {
        if (at > 0 && sortKeys.key(sorted[at]) != sortKeys.key(sorted[at - 1])) {
            ++place;
        }
        orders[sorted[at]] = place;
    }
    return orders;
}

// Where items live on disk and what their usage is stored under.
struct Places {
    struct Place {
        TextRef canonicalPath;
        TextRef selectionKey;
        std::uint32_t usageKeysBegin = 0;
        std::uint32_t usageKeysEnd = 0;
    };
    std::string texts;
    std::vector<Place> places;
    std::vector<TextRef> usageKeys;
};

Places placesOf(const std::vector<LauncherApplicationItem>& items,
                LauncherApplicationUsageProvider* provider) {
    Places places;
    places.places.reserve(items.size());
    CanonicalPathResolver resolver;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        auto& place = places.places.emplace_back();
        const auto* url = item.target.installedApplicationURL();
        // Resolved when the item entered its list; the resolver serves items made elsewhere.
        const auto known = item.knownCanonicalPath();
        auto canonicalPath = known ? std::string(*known)
                                   : (url ? resolver.canonicalPath(*url) : item.canonicalPath());
        // Most paths are canonical already: the item's own text serves.
        place.canonicalPath = url && canonicalPath == *url
                                  ? TextRef{LauncherPreparedApplications::itemsOwnPath,
                                            static_cast<std::uint32_t>(canonicalPath.size())}
                                  : append(places.texts, canonicalPath);
        place.selectionKey = append(places.texts, item.selectionKey(canonicalPath));
        place.usageKeysBegin = static_cast<std::uint32_t>(places.usageKeys.size());
        if (url && provider) {
            for (const auto& key : provider->usageKeys(item, canonicalPath, resolver)) {
                places.usageKeys.push_back(key == canonicalPath ? place.canonicalPath
                                                                : append(places.texts, key));
            }
        }
        place.usageKeysEnd = static_cast<std::uint32_t>(places.usageKeys.size());
    }
    return places;
}

} // namespace

// A first keystroke is one character: its matches are found here once, tier by tier in the
// static order, so that the keystroke reads only the best of them.
void LauncherPreparedApplications::prepareCharacterMatches(
    const std::vector<std::uint32_t>& staticOrder) {
    std::array<std::optional<LauncherNameMatcher::PreparedQuery>, 128> queries;
    for (int byte = '!'; byte <= '~'; ++byte) {
        LauncherNameMatcher::PreparedQuery query(std::string(1, static_cast<char>(byte)));
        if (query.singleCharacter() == byte) {
            queries[static_cast<std::size_t>(byte)].emplace(std::move(query));
        }
    }
    using Tiers = std::array<std::vector<std::uint32_t>, 5>;
    // Each distinct name matched once per character it holds, a tier (or none) for each.
    struct CharacterTier {
        std::uint8_t bit = 0;
        std::uint8_t tier = 0;
    };
    constexpr std::uint8_t noMatch = 5;
    const auto nameCount = nameSummaries_.size();
    std::vector<std::uint32_t> starts(nameCount + 1, 0);
    for (std::size_t name = 0; name < nameCount; ++name) {
        const auto& bytes = nameSummaries_[name].bytes;
        starts[name + 1] = starts[name] + static_cast<std::uint32_t>(std::popcount(bytes[0]) +
                                                                     std::popcount(bytes[1]));
    }
    std::vector<CharacterTier> tiers(starts.back());
    for (std::size_t name = 0; name < nameCount; ++name) {
        auto at = starts[name];
        const auto* prepared = distinctPreparedName(static_cast<std::uint32_t>(name));
        forEachSetBit(nameSummaries_[name].bytes, [&](std::size_t bit) {
            std::uint8_t tier = noMatch;
            if (queries[bit]) {
                auto match = LauncherNameMatcher::match(*queries[bit], nameSummaries_[name],
                                                        nameTexts_, prepared);
                tier = match ? static_cast<std::uint8_t>(match->tier) : noMatch;
            }
            tiers[at++] = {static_cast<std::uint8_t>(bit), tier};
        });
    }
    std::vector<std::array<char, 2>> seconds(nameCount);
    for (std::uint32_t name = 0; name < nameCount; ++name) {
        seconds[name] = {secondByte(foldedTexts(name)), secondByte(initialsTexts(name))};
    }
    std::array<Tiers, 128> matches;
    std::array<Tiers, 128> irregular;
    std::array<std::vector<std::uint32_t>, 128> initials;
    for (auto entry : staticOrder) {
        const auto& facts = rankFacts_[entry];
        const auto name = entries_[entry].name;
        for (auto at = starts[name]; at < starts[name + 1]; ++at) {
            const auto [bit, tier] = tiers[at];
            if (tier != noMatch) {
                matches[bit][tier].push_back(entry);
                if (!facts.hasStaticRank || facts.running) {
                    irregular[bit][tier].push_back(entry);
                }
            }
        }
        std::uint64_t added[2] = {};
        for (auto text : initialsTexts(name)) {
            const auto bit = text.empty() ? 0U : static_cast<unsigned char>(text.front());
            if (bit == 0 || bit >= 128 || !queries[bit] || ((added[bit / 64] >> (bit % 64)) & 1)) {
                continue;
            }
            added[bit / 64] |= std::uint64_t{1} << (bit % 64);
            const auto* found =
                std::find_if(tiers.data() + starts[name], tiers.data() + starts[name + 1],
                             [&](const CharacterTier& held) { return held.bit == bit; });
            if (found == tiers.data() + starts[name + 1] || found->tier > 1) {
                initials[bit].push_back(entry);
            }
        }
    }
    // A first keystroke shows a few dozen entries.
    constexpr std::size_t enoughLeading = 1024;
    for (std::size_t bit = 0; bit < queries.size(); ++bit) {
        if (queries[bit]) {
            auto& prepared = characterMatches_[bit].emplace();
            auto& tiers = matches[bit];
            if (tiers[0].size() + tiers[1].size() + tiers[2].size() >= enoughLeading) {
                prepared.leadingOnly = true;
                for (auto* set : {&tiers, &irregular[bit]}) {
                    (*set)[3] = {};
                    (*set)[4] = {};
                }
            }
            flatten(matches[bit], prepared.entries, prepared.tierStarts);
            flatten(irregular[bit], prepared.irregularEntries, prepared.irregularTierStarts);
            prepared.otherInitialsEntries = std::move(initials[bit]);
            prepared.leadingSeconds.reserve(prepared.tierStarts[2]);
            for (std::size_t index = 0; index < prepared.tierStarts[2]; ++index) {
                prepared.leadingSeconds.push_back(seconds[entries_[prepared.entries[index]].name]);
            }
            auto& leading = prepared.leadingEntries;
            leading.assign(prepared.entries.begin(),
                           prepared.entries.begin() + prepared.tierStarts[2]);
            std::sort(leading.begin(), leading.end());
        }
    }
}

void LauncherPreparedApplications::prepareByteSets() {
    auto words = (entries_.size() + 63) / 64;
    for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
        forEachSetBit(nameSummaries_[entries_[entry].name].bytes, [&](std::size_t bit) {
            auto& set = entriesHoldingByte_[bit];
            set.resize(words);
            set[entry / 64] |= std::uint64_t{1} << (entry % 64);
        });
    }
    for (auto& set : entriesHoldingByte_) {
        // A byte no name holds keeps an empty set.
        if (!set.empty()) {
            set.resize(words);
        }
    }
}

// Each distinct name's folded texts in byte order, and its entries in static order, so that a
// query's exact and prefix matches are a range found by halving.
void LauncherPreparedApplications::prepareNameForms(const std::vector<std::uint32_t>& staticOrder) {
    staticRanks_.assign(entries_.size(), none);
    nameEntryStarts_.assign(nameSummaries_.size() + 1, 0);
    for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
        if (rankFacts_[entry].hasStaticRank) {
            staticRanks_[entry] = rankFacts_[entry].staticRank;
        }
        ++nameEntryStarts_[entries_[entry].name + 1];
    }
    std::partial_sum(nameEntryStarts_.begin(), nameEntryStarts_.end(), nameEntryStarts_.begin());
    nameEntries_.resize(entries_.size());
    std::vector<std::uint32_t> filled(nameEntryStarts_.begin(), nameEntryStarts_.end() - 1);
    std::size_t ordered = 0;
    for (auto entry : staticOrder) {
        nameEntries_[filled[entries_[entry].name]++] = entry;
        ordered += rankFacts_[entry].hasStaticRank ? 1 : 0;
    }
    staticallyOrdered_.reserve(ordered);
    staticallyOrderedNames_.reserve(ordered);
    for (auto entry : staticOrder) {
        const auto& facts = rankFacts_[entry];
        if (facts.hasStaticRank) {
            staticallyOrdered_.push_back(entry);
            staticallyOrderedNames_.push_back(entries_[entry].name);
        }
        if (!facts.hasStaticRank || facts.running) {
            irregularEntries_.push_back(entry);
            irregularNames_.push_back(entries_[entry].name);
        }
    }
    for (std::uint32_t name = 0; name < nameSummaries_.size(); ++name) {
        const auto* prepared = distinctPreparedName(name);
        bool checked = prepared && !prepared->isBytewise();
        for (auto text : foldedTexts(name)) {
            if (!text.empty()) {
                nameForms_.push_back(nameForm(text, name, checked));
            }
        }
        for (auto text : initialsTexts(name)) {
            if (!text.empty()) {
                nameInitials_.push_back(nameForm(text, name, checked));
            }
        }
    }
    for (auto* forms : {&nameForms_, &nameInitials_}) {
        std::sort(forms->begin(), forms->end(),
                  [](const NameForm& lhs, const NameForm& rhs) { return lhs.text() < rhs.text(); });
    }
    const auto countUnchecked = [&](const std::vector<NameForm>& forms,
                                    std::vector<std::uint32_t>& before) {
        before.assign(forms.size() + 1, 0);
        for (std::size_t form = 0; form < forms.size(); ++form) {
            const auto& named = forms[form];
            before[form + 1] = before[form] + (named.checked ? 0
                                                             : nameEntryStarts_[named.name + 1] -
                                                                   nameEntryStarts_[named.name]);
        }
    };
    countUnchecked(nameForms_, uncheckedEntriesBefore_);
    countUnchecked(nameInitials_, uncheckedInitialsEntriesBefore_);
}

// In the order of the folded texts, so that texts sharing a beginning stand together, and the
// texts without white space beside them.
void LauncherPreparedApplications::prepareTextWalks() {
    // Made to size: a list grown by doubling leaves holes the allocator keeps.
    std::size_t bytes = 0;
    for (const auto& named : nameForms_) {
        bytes += named.length;
    }
    foldedTextWalk_.reserve(nameForms_.size(), bytes);
    compactTextWalk_.reserve(nameForms_.size(), bytes);
    for (const auto& named : nameForms_) {
        const auto* prepared = distinctPreparedName(named.name);
        if (!prepared) {
            const auto& summary = nameSummaries_[named.name];
            foldedTextWalk_.add(named.text(), named.name);
            compactTextWalk_.add(
                plainText(named.name, summary.normalisedLength, summary.compactLength), named.name);
            continue;
        }
        for (const auto* form : prepared->forms()) {
            if (form && form->normalised.text.data() == named.data) {
                foldedTextWalk_.add(form->normalised, named.name);
                compactTextWalk_.add(form->compact, named.name);
                break;
            }
        }
    }
    foldedTextWalk_.finish(true);
    compactTextWalk_.finish(true, true);
}

namespace {

std::span<const LauncherPreparedApplications::NameForm>
startingWith(const std::vector<LauncherPreparedApplications::NameForm>& forms,
             std::string_view text) {
    using NameForm = LauncherPreparedApplications::NameForm;
    auto first = std::partition_point(forms.begin(), forms.end(),
                                      [&](const NameForm& form) { return form.text() < text; });
    auto last = std::partition_point(
        first, forms.end(), [&](const NameForm& form) { return form.text().starts_with(text); });
    return {first, last};
}

} // namespace

std::span<const LauncherPreparedApplications::NameForm>
LauncherPreparedApplications::formsStartingWith(std::string_view text) const {
    return startingWith(nameForms_, text);
}

std::span<const LauncherPreparedApplications::NameForm>
LauncherPreparedApplications::initialsStartingWith(std::string_view text) const {
    return startingWith(nameInitials_, text);
}

const LauncherPreparedApplications::CharacterMatches*
LauncherPreparedApplications::characterMatches(char character) const {
    auto byte = static_cast<unsigned char>(character);
    return byte < characterMatches_.size() && characterMatches_[byte] ? &*characterMatches_[byte]
                                                                      : nullptr;
}

// The entries in item order, their texts in the store of texts.
void LauncherPreparedApplications::prepareEntries(
    const std::unordered_set<std::string>& dockPinnedPaths,
    LauncherApplicationUsageProvider* provider) {
    const auto& all = *items_;
    auto names = distinctNames(all);
    auto places = placesOf(all, provider);
    // Made to size: a text grown by doubling leaves room the allocator keeps.
    texts_.assign(places.texts);
    usageKeyRefs_ = std::move(places.usageKeys);
    entries_.reserve(all.size());
    for (const auto& place : places.places) {
        entries_.push_back({.name = names.nameOfItem[entries_.size()],
                            .canonicalPath = place.canonicalPath,
                            .selectionKey = place.selectionKey,
                            .usageKeysBegin = place.usageKeysBegin,
                            .usageKeysEnd = place.usageKeysEnd,
                            .metricsEntry = 0,
                            .nextSharingPath = none});
    }
    places = {};
    foldNames(names.texts);
    names = {};
    std::unordered_map<std::string_view, PathEntries> entriesByPath;
    entriesByPath.reserve(entries_.size());
    // A map's values stay where they are: each entry keeps its path's, so a path is hashed once.
    std::vector<const PathEntries*> pathEntries(entries_.size());
    rankFacts_.reserve(entries_.size());
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        const auto& item = all[index];
        const auto path = canonicalPath(index);
        auto& sharing = entriesByPath[path];
        pathEntries[index] = &sharing;
        if (sharing.count++ > 0) {
            entries_[sharing.last].nextSharingPath = index;
            hasSharedCanonicalPaths_ = true;
        }
        sharing.last = index;
        rankFacts_.push_back(
            {.added = item.addedAt ? item.addedAt->secondsSinceReferenceDate : 0,
             .runningStatePriority = static_cast<std::int8_t>(item.runningStatePriority()),
             .hasAddedAt = item.addedAt.has_value(),
             .running = item.shownRunningState().has_value(),
             .dockPinned =
                 !dockPinnedPaths.empty() && dockPinnedPaths.contains(std::string(path))});
    }
    std::unordered_map<std::string_view, std::uint32_t> firstByKey;
    firstByKey.reserve(entries_.size());
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        auto [first, isNew] = firstByKey.try_emplace(selectionKey(index), index);
        if (!isNew) {
            rankFacts_[first->second].sharesSelectionKey = true;
            rankFacts_[index].sharesSelectionKey = true;
        }
    }
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        const auto& sharing = *pathEntries[index];
        entries_[index].metricsEntry = sharing.last;
        const auto& facts = rankFacts_[index];
        rankFacts_[index].hasStaticRank =
            sharing.count == 1 && (!facts.hasAddedAt || std::isfinite(facts.added));
    }
}

// Folded one at a time: a plain name's prepared name is dropped at once, and the next one
// reuses its memory instead of leaving a hole among the names kept.
void LauncherPreparedApplications::foldNames(const std::vector<std::string_view>& texts) {
    preparedSlots_.assign(texts.size(), none);
    nameSummaries_.reserve(texts.size());
    SortKeys sortKeys;
    sortKeys.starts.reserve(texts.size() + 1);
    for (std::uint32_t name = 0; name < texts.size(); ++name) {
        LauncherNameMatcher::PreparedName prepared(texts[name], locale_);
        nameSummaries_.push_back(prepared.summary(nameTexts_));
        if (!nameSummaries_.back().plain) {
            preparedSlots_[name] = static_cast<std::uint32_t>(preparedNames_.size());
            preparedNames_.push_back(std::move(prepared));
        }
        sortKeys.keys += platform::localizedCaseInsensitiveSortKey(texts[name], locale_);
        sortKeys.starts.push_back(sortKeys.keys.size());
    }
    // Grown by doubling: up to half of them would stay empty for the list's life.
    nameTexts_.shrink_to_fit();
    preparedNames_.shrink_to_fit();
    nameOrders_ = nameOrders(sortKeys);
}

std::array<std::string_view, 3>
LauncherPreparedApplications::foldedTexts(std::uint32_t name) const {
    if (const auto* prepared = distinctPreparedName(name)) {
        return prepared->foldedTexts();
    }
    return {plainText(name, 0, nameSummaries_[name].normalisedLength)};
}

std::array<std::string_view, 3>
LauncherPreparedApplications::initialsTexts(std::uint32_t name) const {
    if (const auto* prepared = distinctPreparedName(name)) {
        return prepared->initialsTexts();
    }
    const auto& summary = nameSummaries_[name];
    return {
        plainText(name, summary.normalisedLength + summary.compactLength, summary.initialsLength)};
}

std::shared_ptr<const LauncherPreparedApplications>
LauncherPreparedApplications::prepare(Items items) {
    return prepare(std::make_shared<const Items>(std::move(items)));
}

std::shared_ptr<const LauncherPreparedApplications>
LauncherPreparedApplications::prepare(std::shared_ptr<const Items> items) {
    std::shared_ptr<LauncherPreparedApplications> list(new LauncherPreparedApplications);
    list->items_ = std::move(items);
    list->locale_ = platform::currentLocaleIdentifier();
    bool demo = isDemoModeEnabled();
    auto provider = LauncherApplicationUsageProvider::currentPointer();
    std::unordered_set<std::string> dockPinnedPaths;
    if (!demo) {
        dockPinnedPaths = provider->dockPinnedApplicationSelectionKeys();
    }
    list->prepareEntries(dockPinnedPaths, demo ? nullptr : provider.get());
    {
        auto staticOrder = assignStaticRanks(*list, list->rankFacts_);
        list->prepareCharacterMatches(staticOrder);
        list->prepareNameForms(staticOrder);
    }
    list->prepareTextWalks();
    list->prepareByteSets();
    list->usage_ = list->combinedUsage(demo ? nullptr : provider->learnedUsage());
#if defined(__GLIBC__)
    // The scratch of a large preparation, much of it freed by other threads than its own, stays
    // resident in the allocator's pools unless handed back; a small one is not worth a walk of
    // the whole heap.
    constexpr std::size_t largeList = 20000;
    if (list->entries_.size() >= largeList) {
        malloc_trim(0);
    }
#endif
    return list;
}

LauncherPreparedApplications::BoundedEntry
LauncherPreparedApplications::boundedEntry(std::uint32_t index, const RankFacts& facts,
                                           const LauncherApplicationUsageRecord& record,
                                           platform::Date takenAt) {
    const auto metricsAt = [&](platform::Date date) {
        return launcherApplicationMetrics(facts.runningStatePriority, facts.addedAt(), &record,
                                          facts.dockPinned, date);
    };
    // So far on that recency and novelty are worth nothing.
    const platform::Date never{std::numeric_limits<double>::max()};
    const auto bound = metricsAt(takenAt).score;
    return BoundedEntry{
        .index = index,
        .bound = bound,
        .settled = bound == metricsAt(never).score,
        .lastUsed = record.lastUsedAt ? record.lastUsedAt->secondsSinceReferenceDate : 0,
        .usageCount = record.usageCount,
        .runningStatePriority = facts.runningStatePriority,
        .added = facts.hasAddedAt ? facts.added : launcherDistantPastSeconds,
    };
}

// By bound; among equal bounds the settled first, in the order a search breaks their ties.
bool LauncherPreparedApplications::walksBefore(const BoundedEntry& lhs,
                                               const BoundedEntry& rhs) const {
    if (lhs.bound != rhs.bound) {
        return lhs.bound > rhs.bound;
    }
    if (lhs.settled != rhs.settled) {
        return lhs.settled;
    }
    if (lhs.lastUsed != rhs.lastUsed) {
        return lhs.lastUsed > rhs.lastUsed;
    }
    if (lhs.usageCount != rhs.usageCount) {
        return lhs.usageCount > rhs.usageCount;
    }
    if (lhs.runningStatePriority != rhs.runningStatePriority) {
        return lhs.runningStatePriority < rhs.runningStatePriority;
    }
    if (lhs.added != rhs.added) {
        return lhs.added > rhs.added;
    }
    if (nameOrder(lhs.index) != nameOrder(rhs.index)) {
        return nameOrder(lhs.index) < nameOrder(rhs.index);
    }
    if (int keys = selectionKey(lhs.index).compare(selectionKey(rhs.index)); keys != 0) {
        return keys < 0;
    }
    return lhs.index < rhs.index;
}

std::shared_ptr<const LauncherPreparedApplications::Usage>
LauncherPreparedApplications::combinedUsage(
    std::shared_ptr<const LauncherApplicationUsageTable> table) const {
    auto usage = std::make_shared<Usage>();
    usage->used.resize((entries_.size() + 63) / 64);
    usage->recordsBefore.resize(usage->used.size());
    if (table && !table->empty()) {
        // The table holds every application ever used, often many more than a list: it is looked
        // up by the keys' texts in place, never copied.
        const auto& rows = *table;
        std::vector<std::string_view> keys;
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            const auto& entry = entries_[index];
            keys.clear();
            for (auto key = entry.usageKeysBegin; key < entry.usageKeysEnd; ++key) {
                keys.push_back(text(static_cast<std::uint32_t>(index), usageKeyRefs_[key]));
            }
            if (keys.empty()) {
                continue;
            }
            if (auto record = combinedLauncherApplicationUsage(keys, rows)) {
                usage->records.push_back(*record);
                usage->used[index / 64] |= std::uint64_t{1} << (index % 64);
            }
        }
    }
    for (std::size_t word = 1; word < usage->used.size(); ++word) {
        usage->recordsBefore[word] =
            usage->recordsBefore[word - 1] +
            static_cast<std::uint32_t>(std::popcount(usage->used[word - 1]));
    }
    usage->source = std::move(table);
    // Recency and novelty only fall as time passes, so a score now bounds every later one.
    usage->boundsTakenAt = launcherRankingNow();
    std::vector<BoundedEntry> bounded;
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        const auto& facts = rankFacts_[index];
        const auto* record = usage->record(index);
        if (record && facts.hasStaticRank && !facts.running) {
            bounded.push_back(boundedEntry(index, facts, *record, usage->boundsTakenAt));
        }
    }
    std::sort(
        bounded.begin(), bounded.end(),
        [this](const BoundedEntry& lhs, const BoundedEntry& rhs) { return walksBefore(lhs, rhs); });
    usage->boundedEntries.reserve(bounded.size());
    usage->bounds.reserve(bounded.size());
    usage->boundedNames.reserve(bounded.size());
    usage->boundedSummaries.reserve(bounded.size());
    usage->settledRunEnds.resize(bounded.size());
    for (std::size_t at = bounded.size(); at-- > 0;) {
        const auto& entry = bounded[at];
        if (entry.settled) {
            const bool runGoesOn = at + 1 < bounded.size() && bounded[at + 1].settled &&
                                   bounded[at + 1].bound == entry.bound;
            usage->settledRunEnds[at] =
                runGoesOn ? usage->settledRunEnds[at + 1] : static_cast<std::uint32_t>(at + 1);
        }
    }
    for (const auto& entry : bounded) {
        usage->bounds.push_back(entry.bound);
        usage->boundedEntries.push_back(entry.index);
        usage->boundedNames.push_back(entries_[entry.index].name);
        usage->boundedSummaries.push_back(nameSummaries_[entries_[entry.index].name]);
    }
    for (std::uint32_t at = 0; at < bounded.size(); ++at) {
        const auto name = entries_[bounded[at].index].name;
        const auto folded = foldedTexts(name);
        const auto initials = initialsTexts(name);
        std::uint64_t added[2] = {};
        for (const auto& texts : {folded, initials}) {
            for (auto text : texts) {
                const auto bit = text.empty() ? 0U : static_cast<unsigned char>(text.front());
                if (bit < 128 && characterMatches_[bit] &&
                    ((added[bit / 64] >> (bit % 64)) & 1U) == 0) {
                    added[bit / 64] |= std::uint64_t{1} << (bit % 64);
                    usage->boundedByCharacter[bit].push_back(at);
                    usage->boundedSecondsByCharacter[bit].push_back(
                        {secondByte(folded), secondByte(initials)});
                }
            }
        }
    }
    return usage;
}

} // namespace tarvello
