#pragma once

#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationRankingMetrics.h"
#include "launcher/catalog/LauncherApplicationSource.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/WorkItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello {

// Ranking metrics by canonical path.
using LauncherApplicationRankingMetricsMap =
    std::unordered_map<std::string, LauncherApplicationRankingMetrics>;

// The index of installed applications: one source searched at most once at a time, its last
// complete build reused for 60 s and kept in the index cache file, so the next start lists
// applications at once. Requests and answers on the main thread.
//
// The search and ranking operations below are stateless; they run on the caller's thread and
// may block while learned usage is read.
class LauncherApplicationIndex final
    : public std::enable_shared_from_this<LauncherApplicationIndex> {
public:
    // False with a provisional list while a rebuild is still to come; true exactly once with
    // the final answer, unless cancelled.
    using Completion =
        std::function<void(const std::vector<LauncherApplicationItem>& applications, bool isFinal)>;
    using Record = LauncherApplicationIndexCacheStore::Record;

    // The index cache file; empty functions keep nothing.
    struct Persistence {
        std::function<std::vector<Record>()> loadRecords;
        std::function<bool(const std::vector<Record>&)> writeRecords;
    };

    static constexpr double gatherTimeout = 1.5;
    static constexpr int maximumGatherExtensions = 8;
    static constexpr double buildReuseInterval = 60;

    static std::shared_ptr<LauncherApplicationIndex>
    make(std::shared_ptr<LauncherApplicationSource> source, Persistence persistence);
    // Made on first use with what `configureShared` gave before it.
    static LauncherApplicationIndex& shared();
    static void configureShared(std::shared_ptr<LauncherApplicationSource> source,
                                Persistence persistence);

    void refreshIfNeeded(Completion completion);
    void cancelPendingCompletions();
    // The installed applications changed: the next request rebuilds.
    void invalidate();
    // Main thread: the current list, possibly provisional.
    const std::vector<LauncherApplicationItem>& cachedApplications() const {
        return cachedApplications_;
    }

    ~LauncherApplicationIndex();

    // Any thread: the bundle path of the shared index's application with this identifier.
    static std::optional<std::string> applicationURL(std::string_view bundleIdentifier);

    // The items whose names match the query, best match first, then best ranked. No limit.
    static std::vector<LauncherApplicationItem>
    searchApplications(std::string_view query, const std::vector<LauncherApplicationItem>& items);

    // Usage score and order facts of every item, keyed by canonical path (a later item with the
    // same key wins). In demo mode against the demo date and usage, without Dock bonus.
    static LauncherApplicationRankingMetricsMap
    rankingMetrics(const std::vector<LauncherApplicationItem>& items);

    // Whether lhs comes strictly before rhs: shown running items first, by last use; the others
    // by score, last use, count, presence and added date; then names and selection keys.
    static bool isRankedBefore(const LauncherApplicationItem& lhs,
                               const LauncherApplicationItem& rhs,
                               const LauncherApplicationRankingMetricsMap& metrics);

    // A stable sort under isRankedBefore that reads each item's keys from the file system once.
    static std::vector<LauncherApplicationItem>
    sortedByRank(std::vector<LauncherApplicationItem> items,
                 const LauncherApplicationRankingMetricsMap& metrics);

    // The empty query's order: the items ranked by their metrics, each selection key once.
    static std::vector<LauncherApplicationItem>
    rankedApplications(const std::vector<LauncherApplicationItem>& items);

    // The first item of every selection key, in the given order.
    static std::vector<LauncherApplicationItem>
    uniqueItemsByIdentity(const std::vector<LauncherApplicationItem>& items);

    // The folders searched: the application folders, the extra ones, home and the Launcher's
    // folders, each once, only existing folders.
    static std::vector<std::string> searchScopeURLs(const std::vector<std::string>& authorized,
                                                    const std::vector<std::string>& user);

private:
    struct Passkey {};

public:
    LauncherApplicationIndex(Passkey, std::shared_ptr<LauncherApplicationSource> source,
                             Persistence persistence);

private:
    struct BuildResult {
        std::vector<LauncherApplicationItem> found;
        std::vector<LauncherApplicationItem> folderItems;
        std::vector<LauncherApplicationItem> keptSupplemental;
        std::vector<LauncherApplicationItem> keptApplications;
        int generation = 0;
        bool wasStillGathering = false;
    };

    void loadPersistedApplications();
    void applyPersistedApplications(std::vector<LauncherApplicationItem> items);
    void startQuery();
    void stopQuery();
    void scheduleGatherTimeout();
    void handleGatherTimeout();
    void finishGathering(bool isStillGathering);
    void applyBuildResult(BuildResult result);
    void persistApplications(const std::vector<LauncherApplicationItem>& applications);
    void replaceCachedApplications(std::vector<LauncherApplicationItem> applications);

    std::shared_ptr<LauncherApplicationSource> source_;
    Persistence persistence_;
    platform::DispatchQueue buildQueue_;
    platform::WorkItemPtr gatherTimeoutWorkItem_;
    std::optional<std::vector<std::pair<std::string, bool>>> scopedAccess_;
    std::vector<Completion> pendingCompletions_;
    bool isQueryInFlight_ = false;
    bool hasHandledGather_ = false;
    int gatherExtensionCount_ = 0;
    int requestGeneration_ = 0;
    bool isPersistedLoadComplete_ = false;
    std::vector<LauncherApplicationItem> cachedApplications_;
    std::vector<LauncherApplicationItem> cachedSupplementalApplications_;
    std::optional<platform::Date> lastBuiltAt_;
    bool publishesApplicationURLs_ = false;
};

// The items whose bundle still exists, in order.
std::vector<LauncherApplicationItem>
existingInstalledItems(const std::vector<LauncherApplicationItem>& items);

} // namespace tarvello
