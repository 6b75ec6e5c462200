#pragma once

#include "launcher/catalog/LauncherApplicationResourceValues.h"
#include "launcher/catalog/LauncherCatalogSources.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/WorkItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// The process-wide source of Launcher snapshots. Answers from the last snapshot while it is
// under 30 s old, folds requests into the running refresh, builds on its own serial queue and
// always answers on the main thread. A request for recent items may be answered twice: at once
// from the quick sources, then again when a due metadata search completes. Main thread only.
class LauncherCatalog final : public std::enable_shared_from_this<LauncherCatalog> {
public:
    using Completion = std::function<void(const LauncherSnapshot&)>;
    using MetadataRecentDocument = LauncherMetadataRecentDocument;

    // The learned usage of applications that are no longer installed; storage answers it.
    struct UsagePruning {
        std::function<void(const std::vector<LauncherApplicationItem>&, bool force)> prune;
        std::function<void(const std::vector<LauncherApplicationItem>&,
                           const std::set<std::string>& importedKeys)>
            pruneAfterImport;
    };

    struct Configuration {
        std::shared_ptr<LauncherCatalogSources> sources = LauncherCatalogSources::none();
        UsagePruning pruning{};
        std::optional<std::string> demoContentFolder{}; // demo mode's fixture files
    };

    static constexpr double snapshotLifetime = 30;
    static constexpr double metadataLifetime = 30;
    static constexpr double metadataDelayAfterInvalidation = 0.8;
    static constexpr double pruneInterval = 604800;
    static constexpr double pruneDelay = 5.0;

    static std::shared_ptr<LauncherCatalog> make(Configuration configuration);
    // Created on first use with what `configureShared` gave before it (nothing otherwise).
    static LauncherCatalog& shared();
    static void configureShared(Configuration configuration);

    void requestSnapshot(bool forceRefresh, bool includeRecentItems, Completion completion);
    void pruneApplicationUsageAfterImport(std::set<std::string> importedKeys = {});
    // The Launcher opened or changed a file: the next metadata search waits 0.8 s after it.
    void invalidateRecentItems();

    // The folders scanned for applications, Finder's fixed place.
    static const std::vector<std::string>& applicationDirectoryURLs();
    static const std::vector<std::string>& finderApplicationURLs();

    static constexpr std::size_t addedDateCacheLimit = 1024;
    // When the application at `url` counts as added. Given values always win and replace the
    // cached date (or drop it when they hold none); without them a cached date answers, else the
    // bundle is read. Cached by the path with links resolved. Any thread.
    static std::optional<platform::Date>
    applicationAddedDate(const std::string& url,
                         const std::optional<LauncherApplicationResourceValues>& values = {});
    // The same for a path whose links are resolved already: no walk of it again.
    static std::optional<platform::Date>
    resolvedApplicationAddedDate(const std::string& canonicalPath);

private:
    struct Passkey {};

public:
    LauncherCatalog(Passkey, Configuration configuration);

private:
    struct PendingSnapshotRequest {
        bool includeRecentItems = false;
        bool forceMetadataRefresh = false;
        Completion completion;
    };

    bool isFresh(const std::optional<platform::Date>& since, double lifetime) const;
    void startRefreshIfNeeded();
    void finishRefresh(LauncherSnapshot snapshot, bool wantedRecentItems);
    void rebuildRecentItemsFromCache(std::vector<LauncherRunningApplication> running,
                                     Completion completion);
    void finishRecentItemsRebuild(LauncherSnapshot snapshot, Completion completion);
    void scheduleMetadataRefresh(bool force, std::vector<PendingSnapshotRequest> requests);
    void scheduleDelayedMetadataRefresh(double delay);
    void runDelayedMetadataRefresh();
    std::optional<double> remainingInvalidationDelay() const;
    void startMetadataRefresh();
    void finishMetadataRefresh(LauncherMetadataDocumentsByPath documents,
                               LauncherSnapshot snapshot);
    void pruneApplicationRecordsIfDue(const std::vector<LauncherApplicationItem>& applications);
    template <class Work>
    void onMainQueue(Work work);

    Configuration configuration_;
    platform::DispatchQueue queue_;
    platform::DispatchQueue maintenanceQueue_;
    LauncherSnapshot cachedSnapshot_;
    std::optional<platform::Date> lastRefreshAt_;
    bool cachedSnapshotIncludesRecentItems_ = false;
    LauncherMetadataDocumentsByPath cachedMetadataDocumentsByPath_;
    std::optional<platform::Date> lastMetadataRefreshAt_;
    std::optional<platform::Date> lastRecentItemsInvalidatedAt_;
    std::optional<platform::Date> lastApplicationRecordPruneAt_;
    bool isRefreshInFlight_ = false;
    bool isMetadataRefreshInFlight_ = false;
    std::vector<PendingSnapshotRequest> pendingRequests_;
    std::vector<PendingSnapshotRequest> pendingMetadataSnapshotRequests_;
    platform::WorkItemPtr pendingMetadataRefreshWorkItem_;
};

// Whether the bundle at `url` is this program: its folder, or its identifier. A bundle without
// an identifier is never taken for the program by that alone.
bool isOwnApplicationBundle(const std::string& url,
                            const std::optional<std::string>& bundleIdentifier);

} // namespace tarvello
