#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "launcher/catalog/LauncherNameTextWalk.h"
#include "platform/core/Date.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvello {

// Calls `visit` with the number of each set bit of `words` (64 a word), lowest first.
template <class Words, class Visit>
void forEachSetBit(const Words& words, Visit visit) {
    for (std::size_t word = 0; word < std::size(words); ++word) {
        for (auto bits = words[word]; bits != 0; bits &= bits - 1) {
            visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
}

// Everything a keystroke needs of a list of applications, worked out once: folded names, keys,
// name order, learned usage and Dock pins. Immutable once made; make it off the main thread,
// since it reads the file system (canonical paths, bundles) and the learned usage.
class LauncherPreparedApplications final {
public:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    // Where a text that is the item's own path stands: kept once, in the item.
    static constexpr std::uint32_t itemsOwnPath = none;

    // Learned usage of each entry, combined over its usage keys, and the table it came from.
    struct Usage {
        std::shared_ptr<const LauncherApplicationUsageTable> source;
        std::vector<std::uint64_t> used; // a bit per entry with a record
        // The records of the entries with one, in entry order: few entries have usage.
        std::vector<LauncherApplicationUsageRecord> records;
        std::vector<std::uint32_t> recordsBefore; // per word of `used`

        const LauncherApplicationUsageRecord* record(std::uint32_t entry) const {
            const auto word = used[entry / 64];
            const auto below = word & ((std::uint64_t{1} << (entry % 64)) - 1);
            return ((word >> (entry % 64)) & 1U) == 0
                       ? nullptr
                       : &records[recordsBefore[entry / 64] +
                                  static_cast<std::uint32_t>(std::popcount(below))];
        }
        // The entries with usage that have a static rank and are not running, by the most they
        // can score from `boundsTakenAt` on (scores only fall as time passes), highest first.
        std::vector<std::uint32_t> boundedEntries;
        std::vector<double> bounds;
        // Their distinct names and those names' summaries, side by side: a walk down the
        // bounds reads them in order instead of looking each up.
        std::vector<std::uint32_t> boundedNames;
        std::vector<LauncherNameMatcher::NameSummary> boundedSummaries;
        // An entry whose recency and novelty add nothing to its score any more scores its bound
        // at every later time. Such entries of one bound come first among that bound's, in the
        // order their ties break; for each, where they end (0 for the others): a walk that
        // finds one of them placed after the worst it keeps passes over the rest at once.
        std::vector<std::uint32_t> settledRunEnds;
        // Per character, where the bounded entries stand whose names have a folded text or word
        // initials starting with it, ascending: a group within that character's exact and prefix
        // matches is walked by them alone.
        std::array<std::vector<std::uint32_t>, 128> boundedByCharacter;
        // Beside each, as `CharacterMatches::leadingSeconds`.
        std::array<std::vector<std::array<char, 2>>, 128> boundedSecondsByCharacter;
        platform::Date boundsTakenAt;
    };

    // The entries a query of one character matches, tier by tier, each tier in static order;
    // apart, those of each tier without a static rank or running, whose place needs metrics;
    // and the exact and prefix matches in list order, for the keystroke after.
    struct CharacterMatches {
        // The substring and subsequence tiers are left out, as the better tiers hold more
        // entries than a grid shows: a query they cannot answer goes the longer way. False as
        // value-initialised (an initializer here would keep the optional from being emplaced).
        bool leadingOnly;
        std::vector<std::uint32_t> entries;
        std::vector<std::uint32_t> leadingEntries;
        std::array<std::uint32_t, 6> tierStarts; // set by the preparation
        std::vector<std::uint32_t> irregularEntries;
        std::array<std::uint32_t, 6> irregularTierStarts;
        // In static order, the entries with word initials starting with the character whose
        // names do not: few, as a name's first word mostly starts it.
        std::vector<std::uint32_t> otherInitialsEntries;
        // Per exact and prefix match, the second byte that a query of ASCII characters must have
        // for a folded text of its name, and for its word initials, to start with it (0: the
        // name must be read): a walk passes over most entries without reading their names.
        std::vector<std::array<char, 2>> leadingSeconds;
    };

    // A folded text of a distinct name. `checked`: the name has several folded texts or
    // characters of several bytes, so that a text starting with a query's does not settle the
    // match: the matcher does.
    struct NameForm {
        // Its text, held apart in two fields so that a form takes 16 bytes.
        const char* data = nullptr;
        std::uint32_t length = 0;
        std::uint32_t name : 31 = 0;
        std::uint32_t checked : 1 = 0;

        std::string_view text() const { return {data, length}; }
    };

    // A text in the list's store of texts.
    struct TextRef {
        std::uint32_t at = 0;
        std::uint32_t length = 0;
    };

    struct Entry {
        std::uint32_t name = 0; // its distinct name, as `preparedName` and `nameSortKey` read it
        TextRef canonicalPath;  // `itemsOwnPath`: the item's own path, not copied
        TextRef selectionKey;
        // Its usage keys, in `usageKeyRefs_`.
        std::uint32_t usageKeysBegin = 0;
        std::uint32_t usageKeysEnd = 0;
        // The last entry with the same canonical path: metrics are kept per path.
        std::uint32_t metricsEntry = 0;
        std::uint32_t nextSharingPath = none; // the next entry with the same canonical path
    };

    // What ranking reads of an item, side by side for the same reason as the name summaries.
    struct RankFacts {
        // The added date in seconds, when it has one: 16 bytes a fact, as one is kept per entry.
        double added = 0;
        std::uint32_t staticRank = 0;
        std::int8_t runningStatePriority = 4; // 0 to 4
        bool hasAddedAt : 1 = false;
        bool running : 1 = false; // a running state is shown
        bool dockPinned : 1 = false;
        bool sharesSelectionKey : 1 = false; // with another entry
        // Without learned usage an item's place among the others does not change with the time:
        // its score then grows with its added date alone. Not for items sharing a canonical path
        // (their metrics depend on which of them match) or with a date that is not finite.
        bool hasStaticRank : 1 = false;

        std::optional<platform::Date> addedAt() const {
            return hasAddedAt ? std::optional(platform::Date{added}) : std::nullopt;
        }
    };

    using Items = std::vector<LauncherApplicationItem>;
    static std::shared_ptr<const LauncherPreparedApplications> prepare(Items items);
    // The list keeps `items` itself, no copy of them.
    static std::shared_ptr<const LauncherPreparedApplications>
    prepare(std::shared_ptr<const Items> items);

    const Items& items() const { return *items_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::string_view canonicalPath(std::uint32_t entry) const {
        return text(entry, entries_[entry].canonicalPath);
    }
    std::string_view selectionKey(std::uint32_t entry) const {
        return text(entry, entries_[entry].selectionKey);
    }
    // The place of the entry's name in the localized case-insensitive name order: names that
    // sort alike share one.
    std::uint32_t nameOrder(std::uint32_t entry) const { return nameOrders_[entries_[entry].name]; }
    // The prepared name of an entry; null for a `plain` one, whose summary's texts settle every
    // match (most names: they are kept once, there).
    const LauncherNameMatcher::PreparedName* preparedName(std::uint32_t entry) const {
        return distinctPreparedName(entries_[entry].name);
    }
    const LauncherNameMatcher::PreparedName* distinctPreparedName(std::uint32_t name) const {
        const auto slot = preparedSlots_[name];
        return slot == none ? nullptr : &preparedNames_[slot];
    }
    std::size_t distinctNameCount() const { return nameSummaries_.size(); }
    // A distinct name's folded texts and word initials, as its prepared name gives them.
    std::array<std::string_view, 3> foldedTexts(std::uint32_t name) const;
    std::array<std::string_view, 3> initialsTexts(std::uint32_t name) const;
    // The summary of an entry's name; the summaries side by side, so that a scan of every name
    // stays in cache.
    const LauncherNameMatcher::NameSummary& nameSummary(std::uint32_t entry) const {
        return nameSummaries_[entries_[entry].name];
    }
    const LauncherNameMatcher::NameSummary& distinctNameSummary(std::uint32_t name) const {
        return nameSummaries_[name];
    }
    // The plain names' texts that the summaries point into.
    std::string_view nameTexts() const { return nameTexts_; }
    const std::vector<RankFacts>& rankFacts() const { return rankFacts_; }
    // Per entry its static rank, or none when it has no static rank.
    const std::vector<std::uint32_t>& staticRanks() const { return staticRanks_; }
    // The entries with a static rank, in static order.
    const std::vector<std::uint32_t>& staticallyOrdered() const { return staticallyOrdered_; }
    // Their distinct names beside them, so that a walk down the static order looking for the
    // entries of some names reads no entry it passes over.
    const std::vector<std::uint32_t>& staticallyOrderedNames() const {
        return staticallyOrderedNames_;
    }
    // The entries without a static rank or running, whose place needs their metrics.
    const std::vector<std::uint32_t>& irregularEntries() const { return irregularEntries_; }
    // Their distinct names beside them, alike.
    const std::vector<std::uint32_t>& irregularNames() const { return irregularNames_; }
    // The folded texts starting with `text`, in byte order: those equal to it first.
    std::span<const NameForm> formsStartingWith(std::string_view text) const;
    // The same of the names' word initials.
    std::span<const NameForm> initialsStartingWith(std::string_view text) const;
    // How many entries bear the names of the forms that are not `checked`, among `forms` (a
    // range of `formsStartingWith`): a count without reading them.
    std::size_t uncheckedEntries(std::span<const NameForm> forms) const {
        const auto first = static_cast<std::size_t>(forms.data() - nameForms_.data());
        return uncheckedEntriesBefore_[first + forms.size()] - uncheckedEntriesBefore_[first];
    }
    // The same among a range of `initialsStartingWith`.
    std::size_t uncheckedInitialsEntries(std::span<const NameForm> forms) const {
        const auto first = static_cast<std::size_t>(forms.data() - nameInitials_.data());
        return uncheckedInitialsEntriesBefore_[first + forms.size()] -
               uncheckedInitialsEntriesBefore_[first];
    }
    // The distinct names' folded texts, and apart their texts without white space, for walks.
    const LauncherNameTextWalk& foldedTextWalk() const { return foldedTextWalk_; }
    const LauncherNameTextWalk& compactTextWalk() const { return compactTextWalk_; }
    // The entries bearing a distinct name, in static order.
    std::span<const std::uint32_t> entriesNamed(std::uint32_t name) const {
        return {nameEntries_.data() + nameEntryStarts_[name],
                nameEntryStarts_[name + 1] - nameEntryStarts_[name]};
    }
    const std::string& locale() const { return locale_; }
    bool hasSharedCanonicalPaths() const { return hasSharedCanonicalPaths_; }
    const std::shared_ptr<const Usage>& usage() const { return usage_; }
    // Prepared for every query of one character under the list's locale; none for others.
    const CharacterMatches* characterMatches(char character) const;
    // Which entries hold a byte in their folded names (bit `byte & 127`), a bit per entry; empty
    // when none does.
    const std::vector<std::uint64_t>& entriesHoldingByte(unsigned bit) const {
        return entriesHoldingByte_[bit];
    }
    // The usage of every entry from another table of learned usage.
    std::shared_ptr<const Usage>
    combinedUsage(std::shared_ptr<const LauncherApplicationUsageTable> table) const;

private:
    LauncherPreparedApplications() = default;

    // An entry with usage as the walk down the bounds orders it.
    struct BoundedEntry {
        std::uint32_t index = 0;
        double bound = 0;
        bool settled = false;
        double lastUsed = 0;
        std::int64_t usageCount = 0;
        std::int64_t runningStatePriority = 4;
        double added = 0;
    };
    static BoundedEntry boundedEntry(std::uint32_t index, const RankFacts& facts,
                                     const LauncherApplicationUsageRecord& record,
                                     platform::Date takenAt);
    bool walksBefore(const BoundedEntry& lhs, const BoundedEntry& rhs) const;
    void prepareEntries(const std::unordered_set<std::string>& dockPinnedPaths,
                        LauncherApplicationUsageProvider* provider);
    // Each distinct name's summary, order and, when it is not plain, prepared name.
    void foldNames(const std::vector<std::string_view>& texts);
    // A plain name's texts in `nameTexts_`.
    std::string_view plainText(std::uint32_t name, std::size_t offset, std::size_t length) const {
        return std::string_view(nameTexts_).substr(nameSummaries_[name].textsAt + offset, length);
    }
    void prepareCharacterMatches(const std::vector<std::uint32_t>& staticOrder);
    void prepareByteSets();
    void prepareNameForms(const std::vector<std::uint32_t>& staticOrder);
    void prepareTextWalks();
    std::string_view storedText(TextRef ref) const { return {texts_.data() + ref.at, ref.length}; }
    // A text of `entry`.
    std::string_view text(std::uint32_t entry, TextRef ref) const {
        return ref.at == itemsOwnPath ? *(*items_)[entry].target.installedApplicationURL()
                                      : storedText(ref);
    }

    std::shared_ptr<const Items> items_;
    std::vector<Entry> entries_;
    // Every canonical path and selection key, one after another.
    std::string texts_;
    std::vector<TextRef> usageKeyRefs_;
    // The prepared names that are not `plain`, and per distinct name where its own stands
    // (none for a plain one); its place in the name order.
    std::vector<LauncherNameMatcher::PreparedName> preparedNames_;
    std::vector<std::uint32_t> preparedSlots_;
    std::vector<std::uint32_t> nameOrders_;
    std::vector<LauncherNameMatcher::NameSummary> nameSummaries_; // by distinct name
    std::string nameTexts_;
    std::vector<RankFacts> rankFacts_;
    std::vector<std::uint32_t> staticRanks_;
    std::vector<std::uint32_t> staticallyOrdered_;
    std::vector<std::uint32_t> staticallyOrderedNames_;
    std::vector<std::uint32_t> irregularEntries_;
    std::vector<std::uint32_t> irregularNames_;
    std::vector<NameForm> nameForms_;                   // by text
    std::vector<std::uint32_t> uncheckedEntriesBefore_; // per form, and one past the last
    std::vector<std::uint32_t> uncheckedInitialsEntriesBefore_;
    std::vector<NameForm> nameInitials_; // by text
    LauncherNameTextWalk foldedTextWalk_;
    LauncherNameTextWalk compactTextWalk_;
    std::vector<std::uint32_t> nameEntryStarts_; // by distinct name, into `nameEntries_`
    std::vector<std::uint32_t> nameEntries_;
    std::string locale_;
    bool hasSharedCanonicalPaths_ = false;
    std::shared_ptr<const Usage> usage_;
    std::array<std::optional<CharacterMatches>, 128> characterMatches_;
    std::array<std::vector<std::uint64_t>, 128> entriesHoldingByte_;
};

} // namespace tarvello
