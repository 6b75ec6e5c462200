#include "launcher/catalog/LauncherCatalog.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherApplicationList.h"
#include "launcher/catalog/LauncherDemoFixtures.h"
#include "launcher/catalog/LauncherFileSearch.h"
#include "platform/core/Clock.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "runtime/LaunchSwitches.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tarvello {

using platform::Date;
using platform::DispatchQueue;
using platform::MainQueue;

namespace {

Date now() {
    return platform::Clock::current().now();
}

std::vector<LauncherApplicationItem>
installedApplications(const std::vector<LauncherApplicationItem>& applications) {
    std::vector<LauncherApplicationItem> installed;
    for (const auto& item : applications) {
        if (item.hasInstalledApplicationURL()) {
            installed.push_back(item);
        }
    }
    return installed;
}

struct SharedCatalog {
    std::mutex mutex;
    LauncherCatalog::Configuration configuration;
    std::shared_ptr<LauncherCatalog> catalog;
};

SharedCatalog& sharedCatalog() {
    static SharedCatalog shared;
    return shared;
}

} // namespace

std::shared_ptr<LauncherCatalog> LauncherCatalog::make(Configuration configuration) {
    return std::make_shared<LauncherCatalog>(Passkey{}, std::move(configuration));
}

LauncherCatalog::LauncherCatalog(Passkey, Configuration configuration)
    : configuration_(std::move(configuration)),
      queue_("co.morvane.Tarvello.launcher-catalog", DispatchQueue::Kind::serial,
             platform::QualityOfService::userInitiated),
      maintenanceQueue_("co.morvane.Tarvello.launcher-catalog-maintenance",
                        DispatchQueue::Kind::serial, platform::QualityOfService::utility),
      cachedSnapshot_(LauncherSnapshot::empty()) {
    if (!configuration_.sources) {
        configuration_.sources = LauncherCatalogSources::none();
    }
}

LauncherCatalog& LauncherCatalog::shared() {
    auto& shared = sharedCatalog();
    std::lock_guard lock(shared.mutex);
    if (!shared.catalog) {
        shared.catalog = make(shared.configuration);
    }
    return *shared.catalog;
}

void LauncherCatalog::configureShared(Configuration configuration) {
    auto& shared = sharedCatalog();
    std::lock_guard lock(shared.mutex);
    shared.configuration = std::move(configuration);
}

const std::vector<std::string>& LauncherCatalog::applicationDirectoryURLs() {
    static const std::vector<std::string> folders{
        "/Applications",
        "/System/Applications",
        "/System/Cryptexes/App/System/Applications",
        "/System/Volumes/Preboot/Cryptexes/App/System/Applications",
        platform::appendingPathComponent(platform::StandardFolders::home(), "Applications"),
    };
    return folders;
}

const std::vector<std::string>& LauncherCatalog::finderApplicationURLs() {
    static const std::vector<std::string> finder{"/System/Library/CoreServices/Finder.app"};
    return finder;
}

template <class Work>
void LauncherCatalog::onMainQueue(Work work) {
    MainQueue::async([weak = weak_from_this(), work = std::move(work)]() mutable {
        if (auto catalog = weak.lock()) {
            work(*catalog);
        }
    });
}

bool LauncherCatalog::isFresh(const std::optional<Date>& since, double lifetime) const {
    // A clock set back makes the time since negative: still fresh.
    return since && now().secondsSince(*since) < lifetime;
}

void LauncherCatalog::requestSnapshot(bool forceRefresh, bool includeRecentItems,
                                      Completion completion) {
    if (isDemoModeEnabled()) {
        cachedSnapshot_ = makeDemoApplicationFixtures(configuration_.demoContentFolder);
        cachedSnapshotIncludesRecentItems_ = true;
        lastRefreshAt_ = now();
        MainQueue::async([snapshot = cachedSnapshot_, completion = std::move(completion)] {
            completion(snapshot);
        });
        return;
    }
    if (forceRefresh) {
        pendingRequests_.push_back({includeRecentItems, includeRecentItems, std::move(completion)});
    } else if (!isFresh(lastRefreshAt_, snapshotLifetime)) {
        pendingRequests_.push_back({includeRecentItems, false, std::move(completion)});
    } else {
        auto running = configuration_.sources->runningApplications();
        if (!includeRecentItems) {
            cachedSnapshot_.applications = mergeLauncherApplications(
                installedApplicationBaseline(cachedSnapshot_.applications), running);
            MainQueue::async([snapshot = cachedSnapshot_, completion = std::move(completion)] {
                completion(snapshot);
            });
            return;
        }
        if (cachedSnapshotIncludesRecentItems_) {
            rebuildRecentItemsFromCache(std::move(running), std::move(completion));
            return;
        }
        pendingRequests_.push_back({true, false, std::move(completion)});
    }
    if (!isRefreshInFlight_) {
        startRefreshIfNeeded();
    }
}

void LauncherCatalog::startRefreshIfNeeded() {
    if (pendingRequests_.empty()) {
        return;
    }
    isRefreshInFlight_ = true;
    bool wantsRecentItems =
        std::any_of(pendingRequests_.begin(), pendingRequests_.end(),
                    [](const auto& request) { return request.includeRecentItems; });
    auto sources = configuration_.sources;
    auto running = sources->runningApplications();
    std::vector<std::string> quickURLs;
    LauncherMetadataDocumentsByPath documents;
    if (wantsRecentItems) {
        quickURLs = sources->quickRecentDocumentURLs();
        documents = cachedMetadataDocumentsByPath_;
    }
    queue_.async([weak = weak_from_this(), sources, running = std::move(running),
                  quickURLs = std::move(quickURLs), documents = std::move(documents),
                  wantsRecentItems]() mutable {
        auto candidates = wantsRecentItems ? recentItemSources(quickURLs, std::move(documents))
                                           : LauncherRecentItemSources{};
        auto snapshot = sources->buildSnapshot(running, candidates);
        resolveCanonicalPaths(snapshot.applications);
        MainQueue::async([weak, snapshot = std::move(snapshot), wantsRecentItems]() mutable {
            if (auto catalog = weak.lock()) {
                catalog->finishRefresh(std::move(snapshot), wantsRecentItems);
            }
        });
    });
}

void LauncherCatalog::finishRefresh(LauncherSnapshot snapshot, bool wantedRecentItems) {
    cachedSnapshot_ = snapshot;
    cachedSnapshotIncludesRecentItems_ = wantedRecentItems;
    lastRefreshAt_ = now();
    isRefreshInFlight_ = false;

    std::vector<PendingSnapshotRequest> served;
    std::vector<PendingSnapshotRequest> waiting;
    for (auto& request : pendingRequests_) {
        (wantedRecentItems || !request.includeRecentItems ? served : waiting)
            .push_back(std::move(request));
    }
    pendingRequests_ = std::move(waiting);
    for (const auto& request : served) {
        request.completion(snapshot);
    }
    pruneApplicationRecordsIfDue(snapshot.applications);

    std::vector<PendingSnapshotRequest> wantingMetadata;
    bool force = false;
    for (auto& request : served) {
        if (request.includeRecentItems) {
            force = force || request.forceMetadataRefresh;
            wantingMetadata.push_back(std::move(request));
        }
    }
    scheduleMetadataRefresh(force, std::move(wantingMetadata));
    startRefreshIfNeeded();
}

void LauncherCatalog::rebuildRecentItemsFromCache(std::vector<LauncherRunningApplication> running,
                                                  Completion completion) {
    queue_.async([weak = weak_from_this(), sources = configuration_.sources,
                  documents = cachedMetadataDocumentsByPath_,
                  applications = cachedSnapshot_.applications, running = std::move(running),
                  completion = std::move(completion)]() mutable {
        auto candidates =
            recentItemSources(sources->quickRecentDocumentURLs(), std::move(documents));
        LauncherSnapshot snapshot{
            mergeLauncherApplications(installedApplicationBaseline(applications), running),
            sources->makeRecentItems(candidates)};
        resolveCanonicalPaths(snapshot.applications);
        MainQueue::async(
            [weak, snapshot = std::move(snapshot), completion = std::move(completion)]() mutable {
                if (auto catalog = weak.lock()) {
                    catalog->finishRecentItemsRebuild(std::move(snapshot), std::move(completion));
                }
            });
    });
}

void LauncherCatalog::finishRecentItemsRebuild(LauncherSnapshot snapshot, Completion completion) {
    cachedSnapshot_ = std::move(snapshot);
    lastRefreshAt_ = now();
    completion(cachedSnapshot_);
    std::vector<PendingSnapshotRequest> requests;
    requests.push_back({true, false, std::move(completion)});
    scheduleMetadataRefresh(false, std::move(requests));
}

void LauncherCatalog::scheduleMetadataRefresh(bool force,
                                              std::vector<PendingSnapshotRequest> requests) {
    if (requests.empty()) {
        return;
    }
    if (!force && isFresh(lastMetadataRefreshAt_, metadataLifetime) &&
        !isMetadataRefreshInFlight_) {
        return; // the answer already carried fresh enough documents
    }
    for (auto& request : requests) {
        pendingMetadataSnapshotRequests_.push_back(std::move(request));
    }
    if (isMetadataRefreshInFlight_) {
        if (force && pendingMetadataRefreshWorkItem_) {
            pendingMetadataRefreshWorkItem_->cancel();
            pendingMetadataRefreshWorkItem_.reset();
            startMetadataRefresh();
        }
        return;
    }
    isMetadataRefreshInFlight_ = true;
    if (!force) {
        if (auto remaining = remainingInvalidationDelay()) {
            scheduleDelayedMetadataRefresh(*remaining);
            return;
        }
    }
    startMetadataRefresh();
}

std::optional<double> LauncherCatalog::remainingInvalidationDelay() const {
    if (!lastRecentItemsInvalidatedAt_) {
        return std::nullopt;
    }
    double remaining =
        metadataDelayAfterInvalidation - now().secondsSince(*lastRecentItemsInvalidatedAt_);
    return remaining > 0 ? std::optional(remaining) : std::nullopt;
}

void LauncherCatalog::scheduleDelayedMetadataRefresh(double delay) {
    pendingMetadataRefreshWorkItem_ = platform::WorkItem::make([weak = weak_from_this()] {
        if (auto catalog = weak.lock()) {
            catalog->runDelayedMetadataRefresh();
        }
    });
    MainQueue::asyncAfter(delay, pendingMetadataRefreshWorkItem_);
}

void LauncherCatalog::runDelayedMetadataRefresh() {
    pendingMetadataRefreshWorkItem_.reset();
    if (auto remaining = remainingInvalidationDelay()) {
        scheduleDelayedMetadataRefresh(*remaining); // a newer invalidation came meanwhile
        return;
    }
    startMetadataRefresh();
}

void LauncherCatalog::startMetadataRefresh() {
    auto sources = configuration_.sources;
    queue_.async([weak = weak_from_this(), sources, running = sources->runningApplications()] {
        auto documents = metadataDocumentsByPath(sources->metadataRecentDocuments());
        auto candidates = recentItemSources(sources->quickRecentDocumentURLs(), documents);
        auto snapshot = sources->buildSnapshot(running, candidates);
        resolveCanonicalPaths(snapshot.applications);
        MainQueue::async(
            [weak, documents = std::move(documents), snapshot = std::move(snapshot)]() mutable {
                if (auto catalog = weak.lock()) {
                    catalog->finishMetadataRefresh(std::move(documents), std::move(snapshot));
                }
            });
    });
}

void LauncherCatalog::finishMetadataRefresh(LauncherMetadataDocumentsByPath documents,
                                            LauncherSnapshot snapshot) {
    cachedMetadataDocumentsByPath_ = std::move(documents);
    cachedSnapshot_ = std::move(snapshot);
    cachedSnapshotIncludesRecentItems_ = true;
    lastRefreshAt_ = now();
    lastMetadataRefreshAt_ = lastRefreshAt_;
    lastRecentItemsInvalidatedAt_.reset();
    isMetadataRefreshInFlight_ = false;
    auto requests = std::exchange(pendingMetadataSnapshotRequests_, {});
    for (const auto& request : requests) {
        request.completion(cachedSnapshot_);
    }
    pruneApplicationRecordsIfDue(cachedSnapshot_.applications);
}

void LauncherCatalog::pruneApplicationRecordsIfDue(
    const std::vector<LauncherApplicationItem>& applications) {
    if (isFresh(lastApplicationRecordPruneAt_, pruneInterval)) {
        return;
    }
    auto installed = installedApplications(applications);
    if (installed.empty()) {
        return;
    }
    lastApplicationRecordPruneAt_ = now();
    maintenanceQueue_.asyncAfter(pruneDelay, [prune = configuration_.pruning.prune, installed] {
        if (prune) {
            prune(installed, false);
        }
    });
}

void LauncherCatalog::pruneApplicationUsageAfterImport(std::set<std::string> importedKeys) {
    auto sources = configuration_.sources;
    queue_.async([weak = weak_from_this(), sources, running = sources->runningApplications(),
                  maintenance = maintenanceQueue_, prune = configuration_.pruning.pruneAfterImport,
                  importedKeys = std::move(importedKeys)] {
        auto installed = installedApplications(sources->buildSnapshot(running, {}).applications);
        if (installed.empty() || weak.expired()) {
            return;
        }
        maintenance.async([weak, prune, installed = std::move(installed), importedKeys] {
            if (prune) {
                prune(installed, importedKeys);
            }
            MainQueue::async([weak] {
                if (auto catalog = weak.lock()) {
                    catalog->lastApplicationRecordPruneAt_ = now();
                }
            });
        });
    });
}

void LauncherCatalog::invalidateRecentItems() {
    lastMetadataRefreshAt_.reset();
    lastRecentItemsInvalidatedAt_ = now();
}

bool isOwnApplicationBundle(const std::string& url,
                            const std::optional<std::string>& bundleIdentifier) {
    static const std::string programFolder = platform::canonicalPath(
        platform::deletingLastPathComponent(LauncherFileSearch::ownBundlePath()));
    if (!programFolder.empty() && platform::canonicalPath(url) == programFolder) {
        return true;
    }
    static const auto ownIdentifier = normalizedApplicationBundleIdentifier(
        std::string(platform::StandardFolders::bundleIdentifier));
    return bundleIdentifier &&
           normalizedApplicationBundleIdentifier(bundleIdentifier) == ownIdentifier;
}

namespace {

class NoSources final : public LauncherCatalogSources {
public:
    std::vector<LauncherRunningApplication> runningApplications() override { return {}; }
    std::vector<std::string> quickRecentDocumentURLs() override { return {}; }
    std::vector<LauncherMetadataRecentDocument> metadataRecentDocuments() override { return {}; }
    std::vector<LauncherRecentItem> makeRecentItems(const LauncherRecentItemSources&) override {
        return {};
    }
    LauncherSnapshot buildSnapshot(const std::vector<LauncherRunningApplication>& running,
                                   const LauncherRecentItemSources&) override {
        return {mergeLauncherApplications({}, running), {}};
    }
};

} // namespace

std::shared_ptr<LauncherCatalogSources> LauncherCatalogSources::none() {
    return std::make_shared<NoSources>();
}

} // namespace tarvello
