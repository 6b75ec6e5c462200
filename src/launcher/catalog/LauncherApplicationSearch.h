#pragma once

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherNameMatcher.h"
#include "launcher/catalog/LauncherPreparedApplications.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvello {

// Searching and ranking one prepared list while the user types, on the main thread. A query of
// one character reads the prepared matches of that character; a longer one whose exact, prefix
// and word-initials matches fill the limit reads them from the names and initials in byte
// order; else it looks among the previous matches when it narrows them, else among the names
// holding its characters. Only the best of a tier are ranked: items without learned usage by
// their prepared order, those with usage from the highest possible score down. Learned usage is
// taken again only when the store's table changed. Results point into the prepared list.
class LauncherApplicationSearch final {
public:
    static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

    explicit LauncherApplicationSearch(std::shared_ptr<const LauncherPreparedApplications> list);
    ~LauncherApplicationSearch();

    // The best `limit` matches of the query, best first (the order of searchApplications).
    std::vector<const LauncherApplicationItem*> search(std::string_view query,
                                                       std::size_t limit = unlimited);
    // The empty query's order: every item ranked, each selection key once.
    std::vector<const LauncherApplicationItem*> ranked();
    // Metrics of every item, by canonical path.
    LauncherApplicationRankingMetricsMap rankingMetrics();

    const LauncherPreparedApplications& list() const { return *list_; }
    const std::shared_ptr<const LauncherPreparedApplications>& shared() const { return list_; }

private:
    using PreparedQuery = LauncherNameMatcher::PreparedQuery;
    using Tier = LauncherNameMatcher::Tier;
    struct Candidate;
    struct Matched {
        std::uint32_t entry = 0;
        LauncherNameMatcher::Match match;
    };

    void refreshUsage();
    std::optional<LauncherNameMatcher::Match> matchOf(const PreparedQuery& query,
                                                      std::uint32_t entry) const;
    // The same, each distinct name matched once per search.
    std::optional<LauncherNameMatcher::Match> matchOfName(const PreparedQuery& query,
                                                          std::uint32_t entry);

    // Matching.
    std::vector<const LauncherApplicationItem*>
    searchOneCharacter(const PreparedQuery& query,
                       const LauncherPreparedApplications::CharacterMatches& matches,
                       std::size_t limit);
    // When the exact, prefix and word-initials matches fill the limit: they are ranges of the
    // prepared names and initials. Else, for a query of ASCII characters, the substring and
    // subsequence matches are found by walks over the prepared names' texts.
    std::optional<std::vector<const LauncherApplicationItem*>>
    searchLeading(const PreparedQuery& query, std::size_t limit);
    // When the prefix matches fill the limit and are many: their first in the static order are
    // met early among the entries whose names start with the query's first character.
    std::optional<std::vector<const LauncherApplicationItem*>>
    searchLargePrefixGroup(const PreparedQuery& query,
                           std::span<const LauncherPreparedApplications::NameForm> forms,
                           std::size_t exactEnd, std::size_t limit);
    // When the exact and prefix matches leave the limit open and the word-initials matches are
    // many, alike.
    std::optional<std::vector<const LauncherApplicationItem*>>
    searchLargeInitialsGroup(const PreparedQuery& query,
                             std::span<const LauncherPreparedApplications::NameForm> forms,
                             std::size_t limit);
    // Exact or prefix, when a folded text of the name starts with the query's; else none.
    std::optional<Tier> leadingTier(const PreparedQuery& query, std::uint32_t name) const;
    // Adds, ranked, the entries whose names are `inGroup` that may be among its best `wanted`:
    // the group's entries are among the exact and prefix matches of `character` and `others`,
    // and those held in `side` of `leadingSeconds` need `second` (or 0) there.
    void addFirstOfCharacterMatches(const PreparedQuery& query, char character, std::size_t side,
                                    char second, std::span<const std::uint32_t> others,
                                    const std::function<bool(std::uint32_t name)>& inGroup,
                                    LauncherNameMatcher::Match match, std::size_t wanted);
    // Distinct names matching alike, with how many entries bear them.
    struct NameGroup {
        LauncherNameMatcher::Match match;
        std::vector<std::uint32_t> names;
        std::size_t count = 0;
        // When not 0, the names that bear it in `nameMarks_` are the group's, and only they.
        std::uint32_t mark = 0;
    };
    // Appends the groups of substring and subsequence matches, as far as `wanted` entries
    // need; false when the query cannot be walked.
    bool addWalkedGroups(const PreparedQuery& query, std::size_t wanted,
                         std::vector<NameGroup>& groups);
    std::vector<const LauncherApplicationItem*>
    rankGroups(const PreparedQuery& query, const std::vector<NameGroup>& groups, std::size_t limit);
    // Adds, ranked, the entries of `group` that may be among its best `wanted`, walking the
    // static order and the entries with usage by their bounds.
    void addFirstOfLargeGroup(const PreparedQuery& query, const NameGroup& group,
                              std::size_t wanted);
    // The same of the names `inGroup` accepts, as long as the first `walked` entries of the
    // static order hold `wanted` of them; else false, with only some added.
    template <class InGroup>
    bool addFirstInStaticOrder(const PreparedQuery& query, LauncherNameMatcher::Match match,
                               const InGroup& inGroup, std::size_t wanted, std::size_t walked);
    // When the substring matches are many and fill the `wanted` places the `leading` groups
    // leave: their first in the static order are met early walking it, each name matched as it
    // is met, instead of every text holding the query being read. None when they were not met
    // early.
    std::optional<std::vector<const LauncherApplicationItem*>>
    searchLargeRunGroup(const PreparedQuery& query, const std::vector<NameGroup>& leading,
                        std::size_t wanted, std::size_t limit);
    void matchNames(const PreparedQuery& query, std::size_t limit);
    std::vector<const LauncherApplicationItem*> rankMatches(const PreparedQuery& query,
                                                            std::size_t limit);
    // Every candidate, best first: the entries placed by the static order are taken in it.
    std::vector<const LauncherApplicationItem*> everyInOrder(std::vector<Candidate>& candidates);
    Candidate candidate(std::uint32_t entry, LauncherNameMatcher::Match match,
                        const PreparedQuery& query) const;

    // Ranking (LauncherApplicationSearchRanking.cpp).
    void rank(std::span<Candidate> candidates, std::size_t matchedCount) const;
    bool isBefore(const Candidate& lhs, const Candidate& rhs) const;
    bool ordersStatically(std::uint32_t entry) const;
    bool isBounded(std::uint32_t entry) const;
    std::vector<const LauncherApplicationItem*> best(std::vector<Candidate>& candidates,
                                                     std::size_t limit) const;
    void keepContenders(std::vector<Candidate>& candidates, std::size_t kept,
                        std::size_t matchedCount, const PreparedQuery& query);
    // Appends the entries with usage that `accepts` (a match of the tier, or none) and that may
    // be among the best `wanted` of it, ranked. Only names holding the bytes `query` needs are
    // offered.
    using Acceptance = std::function<std::optional<LauncherNameMatcher::Match>(
        std::uint32_t entry, std::uint32_t name, const LauncherNameMatcher::NameSummary& summary)>;
    // Only the entries at `places` of the walk whose `seconds[side]` is 0 or `second`.
    struct BoundedPlaces {
        const std::vector<std::uint32_t>& places;
        const std::vector<std::array<char, 2>>& seconds;
        std::size_t side = 0;
        char second = 0;
    };
    void addBoundedContenders(std::vector<Candidate>& candidates, std::size_t wanted,
                              const PreparedQuery& query, const Acceptance& accepts,
                              const BoundedPlaces* among = nullptr) const;

    std::shared_ptr<const LauncherPreparedApplications> list_;
    std::shared_ptr<const LauncherPreparedApplications::Usage> usage_;
    // The demo switch and the ranking's time, as the search now running read them.
    bool demo_ = false;
    platform::Date now_;
    std::optional<PreparedQuery> previousQuery_;
    // The last query's matches, in list order: all of them, or only the exact and prefix
    // ones when they filled the limit (a longer query's such matches are among them).
    std::vector<Matched> matched_;
    bool hasMatches_ = false;
    bool hasLeadingMatchesOnly_ = false;
    std::vector<Candidate> candidates_;
    // Per entry, the search that marked it; a search marks its contenders.
    std::vector<std::uint32_t> marks_;
    std::uint32_t mark_ = 0;
    // Per marked entry, where it stands among the candidates.
    std::vector<std::uint32_t> slots_;
    // What the last complete walk of each kind found, as ascending text indexes: a query
    // holding that query's coded text (as a run, or in order) is held only by those texts.
    struct WalkFinds {
        std::string query;
        std::vector<std::uint32_t> texts;
        bool complete = false;
        // The walk for `coded` now running appends its finds.
        std::vector<std::uint32_t> found;

        // The texts the walk for `coded` needs to read; none: all of them.
        const std::vector<std::uint32_t>* among(std::string_view coded, bool inOrder);
        // The walk for `coded` read every text it needed.
        void finish(std::string_view coded);
        // When set, `texts` are what the last walk in order found among the texts starting
        // with its first character, and only those.
        bool onlyRange = false;
        // The texts of the range the walk in order for `coded` needs to read; none: all of them.
        const std::vector<std::uint32_t>* amongRange(std::string_view coded) const;
        // The walk in order for `coded` read every text of `range`, and elsewhere passed over
        // texts it did not need.
        void finishRange(std::string_view coded, std::pair<std::size_t, std::size_t> range);
    };
    WalkFinds runFinds_;
    WalkFinds inOrderFinds_;
    // Per distinct name, the search that matched it and its match.
    std::vector<std::uint32_t> nameMarks_;
    std::vector<std::optional<LauncherNameMatcher::Match>> nameMatches_;
};

} // namespace tarvello
