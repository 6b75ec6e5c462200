#pragma once

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherNameMatcher.h"

#include <cstdint>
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

// Everything a keystroke needs of a list of applications, worked out once: folded names, keys,
// name order, learned usage and Dock pins. Immutable once made; make it off the main thread,
// since it reads the file system (canonical paths, bundles) and the learned usage.
class LauncherPreparedApplications final {
public:
    // Learned usage of each entry, combined over its usage keys, and the table it came from.
    struct Usage {
        std::shared_ptr<const LauncherApplicationUsageTable> source;
        std::vector<std::optional<LauncherApplicationUsageRecord>> records; // by entry
    };

    struct Entry {
        LauncherNameMatcher::PreparedName name;
        std::string canonicalPath;
        std::string selectionKey;
        std::string nameSortKey; // byte order = the localized case-insensitive name order
        std::set<std::string> usageKeys;
        // The last entry with the same canonical path: metrics are kept per path.
        std::uint32_t metricsEntry = 0;
    };

    // What ranking reads of an item, side by side for the same reason as the name summaries.
    struct RankFacts {
        std::optional<platform::Date> addedAt;
        std::int64_t runningStatePriority = 4;
        bool running = false; // a running state is shown
        bool dockPinned = false;
        // Without learned usage an item's place among the others does not change with the time:
        // its score then grows with its added date alone. Not for items sharing a canonical path
        // (their metrics depend on which of them match) or with a date that is not finite.
        bool hasStaticRank = false;
        std::uint32_t staticRank = 0;
    };

    static std::shared_ptr<const LauncherPreparedApplications>
    prepare(std::vector<LauncherApplicationItem> items);

    const std::vector<LauncherApplicationItem>& items() const { return items_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Each entry's name summary, side by side so that a scan of every name stays in cache.
    const std::vector<LauncherNameMatcher::NameSummary>& nameSummaries() const {
        return nameSummaries_;
    }
    // The plain names' texts that the summaries point into.
    std::string_view nameTexts() const { return nameTexts_; }
    const std::vector<RankFacts>& rankFacts() const { return rankFacts_; }
    const std::string& locale() const { return locale_; }
    bool hasSharedCanonicalPaths() const { return hasSharedCanonicalPaths_; }
    const std::unordered_set<std::string>& dockPinnedPaths() const { return dockPinnedPaths_; }
    const std::shared_ptr<const Usage>& usage() const { return usage_; }
    // The usage of every entry from another table of learned usage.
    std::shared_ptr<const Usage>
    combinedUsage(std::shared_ptr<const LauncherApplicationUsageTable> table) const;

private:
    LauncherPreparedApplications() = default;

    std::vector<LauncherApplicationItem> items_;
    std::vector<Entry> entries_;
    std::vector<LauncherNameMatcher::NameSummary> nameSummaries_;
    std::string nameTexts_;
    std::vector<RankFacts> rankFacts_;
    std::string locale_;
    bool hasSharedCanonicalPaths_ = false;
    std::unordered_set<std::string> dockPinnedPaths_;
    std::shared_ptr<const Usage> usage_;
};

// Searching and ranking one prepared list while the user types, on the main thread. A query
// that narrows the previous one looks among the previous matches only; learned usage is taken
// again only when the store's table changed. Results point into the prepared list.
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

private:
    struct Candidate;
    struct Matched {
        std::uint32_t entry = 0;
        LauncherNameMatcher::Match match;
    };

    void refreshUsage();
    // Ranking figures of matched entries.
    void rank(std::span<Candidate> candidates, std::size_t matchedCount) const;
    bool isBefore(const Candidate& lhs, const Candidate& rhs) const;
    std::vector<const LauncherApplicationItem*>
    best(std::vector<Candidate>& candidates, std::size_t limit, std::size_t matchedCount) const;
    void keepContenders(std::vector<Candidate>& candidates, std::size_t kept,
                        std::size_t matchedCount) const;

    std::shared_ptr<const LauncherPreparedApplications> list_;
    std::shared_ptr<const LauncherPreparedApplications::Usage> usage_;
    std::optional<LauncherNameMatcher::PreparedQuery> previousQuery_;
    std::vector<Matched> matched_; // the last query's matches, in list order
    std::vector<Candidate> candidates_;
};

} // namespace tarvello
