#include "launcher/catalog/LauncherApplicationIndex.h"

#include "launcher/catalog/ApplicationBundleEligibility.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/ApplicationIdentity.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "platform/core/Clock.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "storage/FileManager.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace tarvello {

using platform::MainQueue;
using Index = LauncherApplicationIndex;

namespace {

struct SharedIndex {
    std::mutex mutex;
    std::shared_ptr<LauncherApplicationSource> source;
    Index::Persistence persistence;
    std::shared_ptr<Index> index;
};

SharedIndex& sharedIndex() {
    static SharedIndex shared;
    return shared;
}

struct PublishedURLs {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> byIdentifier;
};

PublishedURLs& publishedURLs() {
    static PublishedURLs published;
    return published;
}

// Finds nothing: the index of a program that installed no source.
class NoApplicationSource final : public LauncherApplicationSource {
public:
    void start(const std::vector<std::string>&, std::function<void()> done) override {
        started_ = true;
        MainQueue::async(std::move(done));
    }
    bool isStarted() const override { return started_; }
    bool isGathering() const override { return false; }
    void stopLiveUpdates() override {}
    void stop() override { started_ = false; }
    std::vector<std::string> resultURLs() const override { return {}; }
    std::vector<LauncherApplicationItem>
    validatedApplicationItems(const std::vector<std::string>&) override {
        return {};
    }

private:
    bool started_ = false;
};

} // namespace

std::vector<LauncherApplicationItem>
existingInstalledItems(const std::vector<LauncherApplicationItem>& items) {
    std::vector<LauncherApplicationItem> existing;
    for (const auto& item : items) {
        auto url = item.target.installedApplicationURL();
        if (url && platform::fileExists(*url)) {
            existing.push_back(item);
        }
    }
    return existing;
}

std::shared_ptr<Index> Index::make(std::shared_ptr<LauncherApplicationSource> source,
                                   Persistence persistence) {
    auto index = std::make_shared<Index>(Passkey{}, std::move(source), std::move(persistence));
    index->buildQueue_.async([weak = std::weak_ptr<Index>(index)] {
        if (auto self = weak.lock()) {
            self->loadPersistedApplications();
        }
    });
    return index;
}

Index::LauncherApplicationIndex(Passkey, std::shared_ptr<LauncherApplicationSource> source,
                                Persistence persistence)
    : source_(source ? std::move(source) : std::make_shared<NoApplicationSource>()),
      persistence_(std::move(persistence)),
      buildQueue_("co.morvane.Tarvello.launcher-application-index",
                  platform::DispatchQueue::Kind::serial,
                  platform::QualityOfService::userInitiated) {}

Index::~LauncherApplicationIndex() {
    stopQuery();
}

Index& Index::shared() {
    auto& shared = sharedIndex();
    std::lock_guard lock(shared.mutex);
    if (!shared.index) {
        shared.index = make(shared.source, shared.persistence);
        shared.index->publishesApplicationURLs_ = true;
    }
    return *shared.index;
}

void Index::configureShared(std::shared_ptr<LauncherApplicationSource> source,
                            Persistence persistence) {
    auto& shared = sharedIndex();
    std::lock_guard lock(shared.mutex);
    shared.source = std::move(source);
    shared.persistence = std::move(persistence);
}

std::optional<std::string> Index::applicationURL(std::string_view bundleIdentifier) {
    auto key = normalizedApplicationBundleIdentifier(std::string(bundleIdentifier));
    auto& published = publishedURLs();
    std::lock_guard lock(published.mutex);
    auto found = key ? published.byIdentifier.find(*key) : published.byIdentifier.end();
    if (found == published.byIdentifier.end()) {
        return std::nullopt;
    }
    return found->second;
}

void Index::replaceCachedApplications(std::vector<LauncherApplicationItem> applications) {
    cachedApplications_ = std::move(applications);
    if (!publishesApplicationURLs_) {
        return;
    }
    std::map<std::string, std::string, std::less<>> table;
    for (const auto& item : cachedApplications_) {
        auto url = item.target.installedApplicationURL();
        if (url && item.bundleIdentifier) {
            table.try_emplace(*item.bundleIdentifier, *url);
        }
    }
    auto& published = publishedURLs();
    std::lock_guard lock(published.mutex);
    published.byIdentifier = std::move(table);
}

void Index::loadPersistedApplications() {
    // Only the paths are trusted: every bundle is checked again and read afresh.
    std::vector<std::string> urls;
    if (persistence_.loadRecords) {
        for (const auto& record : persistence_.loadRecords()) {
            urls.push_back(platform::standardizedPath(record.path));
        }
    }
    auto items = source_->validatedApplicationItems(urls);
    resolveCanonicalPaths(items);
    MainQueue::async([weak = weak_from_this(), items = std::move(items)]() mutable {
        if (auto self = weak.lock()) {
            self->applyPersistedApplications(std::move(items));
        }
    });
}

void Index::applyPersistedApplications(std::vector<LauncherApplicationItem> items) {
    isPersistedLoadComplete_ = true;
    if (cachedApplications_.empty() && !items.empty()) {
        replaceCachedApplications(std::move(items));
        auto waiting = pendingCompletions_;
        for (const auto& completion : waiting) {
            completion(cachedApplications_, false);
        }
    }
    if (!pendingCompletions_.empty() && !isQueryInFlight_) {
        startQuery();
    }
}

void Index::refreshIfNeeded(Completion completion) {
    replaceCachedApplications(existingInstalledItems(cachedApplications_));
    auto now = platform::Clock::current().now();
    if (lastBuiltAt_ && now.secondsSince(*lastBuiltAt_) < buildReuseInterval &&
        !cachedApplications_.empty()) {
        completion(cachedApplications_, true);
        return;
    }
    if (!cachedApplications_.empty()) {
        completion(cachedApplications_, false);
    }
    pendingCompletions_.push_back(std::move(completion));
    if (isPersistedLoadComplete_ && !isQueryInFlight_) {
        startQuery();
    }
}

void Index::cancelPendingCompletions() {
    pendingCompletions_.clear();
}

void Index::invalidate() {
    lastBuiltAt_.reset();
}

std::vector<std::string> Index::searchScopeURLs(const std::vector<std::string>& authorized,
                                                const std::vector<std::string>& user) {
    std::vector<std::string> candidates = LauncherCatalog::applicationDirectoryURLs();
    const auto& extra = extraApplicationSearchFolderURLs();
    candidates.insert(candidates.end(), extra.begin(), extra.end());
    candidates.push_back(platform::StandardFolders::home());
    candidates.insert(candidates.end(), authorized.begin(), authorized.end());
    candidates.insert(candidates.end(), user.begin(), user.end());
    std::set<std::string> seen;
    std::vector<std::string> scopes;
    for (const auto& candidate : candidates) {
        auto path = platform::standardizedPath(candidate);
        if (!path.empty() && seen.insert(path).second && platform::isDirectory(path)) {
            scopes.push_back(path);
        }
    }
    return scopes;
}

void Index::startQuery() {
    ++requestGeneration_;
    isQueryInFlight_ = true;
    hasHandledGather_ = false;
    gatherExtensionCount_ = 0;
    stopQuery();
    auto& files = LauncherFileServices::current();
    auto folders = files.accessibleFolders();
    scopedAccess_ = files.beginSecurityScopedAccess(folders.user);
    source_->start(searchScopeURLs(folders.authorized, folders.user),
                   [weak = weak_from_this(), generation = requestGeneration_] {
                       auto self = weak.lock();
                       if (self && self->requestGeneration_ == generation) {
                           self->finishGathering(false);
                       }
                   });
    scheduleGatherTimeout();
}

void Index::stopQuery() {
    if (gatherTimeoutWorkItem_) {
        gatherTimeoutWorkItem_->cancel();
        gatherTimeoutWorkItem_.reset();
    }
    if (source_->isStarted()) {
        source_->stop();
    }
    if (scopedAccess_) {
        LauncherFileServices::current().endSecurityScopedAccess(*scopedAccess_);
        scopedAccess_.reset();
    }
}

void Index::scheduleGatherTimeout() {
    gatherTimeoutWorkItem_ = platform::WorkItem::make([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->handleGatherTimeout();
        }
    });
    MainQueue::asyncAfter(gatherTimeout, gatherTimeoutWorkItem_);
}

void Index::handleGatherTimeout() {
    if (!isQueryInFlight_ || hasHandledGather_) {
        return;
    }
    bool gathering = source_->isGathering();
    if (gathering && gatherExtensionCount_ < maximumGatherExtensions) {
        ++gatherExtensionCount_;
        scheduleGatherTimeout();
        return;
    }
    finishGathering(gathering);
}

void Index::finishGathering(bool isStillGathering) {
    if (!isQueryInFlight_ || hasHandledGather_) {
        return;
    }
    hasHandledGather_ = true;
    source_->stopLiveUpdates();
    auto urls = source_->resultURLs();
    BuildResult result{{},
                       {},
                       cachedSupplementalApplications_,
                       cachedApplications_,
                       requestGeneration_,
                       isStillGathering};
    stopQuery();
    buildQueue_.async([weak = weak_from_this(), source = source_, urls = std::move(urls),
                       result = std::move(result)]() mutable {
        result.found = source->validatedApplicationItems(urls);
        auto folders = LauncherFileServices::current().accessibleFolders();
        std::vector<std::string> projectFolders = folders.user;
        projectFolders.insert(projectFolders.end(), folders.authorized.begin(),
                              folders.authorized.end());
        if (!projectFolders.empty()) {
            result.folderItems = source->validatedApplicationItems(
                developerBuildApplicationURLs(projectFolders, *FileManager::defaultManager()));
        }
        result.keptSupplemental = existingInstalledItems(result.keptSupplemental);
        result.keptApplications = existingInstalledItems(result.keptApplications);
        for (auto* items : {&result.found, &result.folderItems, &result.keptSupplemental,
                            &result.keptApplications}) {
            resolveCanonicalPaths(*items);
        }
        MainQueue::async([weak, result = std::move(result)]() mutable {
            if (auto self = weak.lock()) {
                self->applyBuildResult(std::move(result));
            }
        });
    });
}

void Index::applyBuildResult(BuildResult result) {
    if (result.generation != requestGeneration_) {
        return;
    }
    isQueryInFlight_ = false;
    cachedSupplementalApplications_ =
        uniqueApplicationItemsBySelectionKey(result.folderItems, result.keptSupplemental);
    auto built =
        uniqueApplicationItemsBySelectionKey(result.found, cachedSupplementalApplications_);
    bool isComplete = false;
    if (!built.empty()) {
        replaceCachedApplications(std::move(built));
        isComplete = !result.wasStillGathering;
    } else {
        replaceCachedApplications(std::move(result.keptApplications));
    }
    if (isComplete) {
        lastBuiltAt_ = platform::Clock::current().now();
        persistApplications(cachedApplications_);
    }
    auto waiting = std::exchange(pendingCompletions_, {});
    for (const auto& completion : waiting) {
        completion(cachedApplications_, true);
    }
}

void Index::persistApplications(const std::vector<LauncherApplicationItem>& applications) {
    if (!persistence_.writeRecords) {
        return;
    }
    std::vector<Record> records;
    for (const auto& item : applications) {
        if (auto url = item.target.installedApplicationURL()) {
            records.push_back({item.name, *url, item.bundleIdentifier, item.addedAt});
        }
    }
    buildQueue_.async(
        [write = persistence_.writeRecords, records = std::move(records)] { write(records); });
}

} // namespace tarvello
