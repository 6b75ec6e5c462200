#include "launcher/files/LauncherApplicationRecentItemsProvider.h"
#include "launcher/files/LauncherIconCache.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "runtime/LaunchSwitches.h"
#include "workspace/core/ModelDidChange.h"

namespace tarvello {

using Controller = LauncherPanelController;
using platform::MainQueue;

void LauncherPanelLibrary::prewarmIcons(const std::vector<std::string>& urls, double side) {
    std::function<void()> completion;
    if (isDemoModeEnabled()) {
        completion = [count = urls.size()] {
            platform::Log::component("LauncherPanel",
                                     "prewarmed icons count=" + std::to_string(count));
        };
    }
    LauncherIconCache::shared().prewarmIcons(urls, side, std::move(completion));
}

void LauncherPanelLibrary::requestRecentItems(const LauncherApplicationItem& application,
                                              std::vector<LauncherRecentItem> sourceItems,
                                              int limit, RecentItemsCompletion completion) {
    if (!resolver_)
        resolver_ = makeLauncherRecentItemsResolver();
    resolver_->requestRecentItems(application, std::move(sourceItems), limit,
                                  std::move(completion));
}

void Controller::applyPresentationSnapshot(const LauncherSnapshot& snapshot,
                                           std::int64_t generation) {
    if (presentationGeneration_ != generation)
        return;
    if (isDemoModeEnabled()) {
        platform::Log::component(
            "LauncherPanel",
            "applied snapshot applications=" + std::to_string(snapshot.applications.size()) +
                ", recentItems=" + std::to_string(snapshot.recentItems.size()));
    }
    auto* model = services_.content->contentModel();
    if (!model) {
        services_.content->applySnapshot(snapshot);
        return;
    }
    model->applySnapshot(snapshot.applications, snapshot.recentItems, true);
    model->afterSnapshotEntries([weak = weak_from_this(), generation] {
        if (auto self = weak.lock())
            self->didShowPresentationSnapshot(generation);
    });
}

void Controller::didShowPresentationSnapshot(std::int64_t generation) {
    auto* model = services_.content->contentModel();
    if (!model || presentationGeneration_ != generation)
        return;
    if (isDemoModeEnabled()) {
        const bool files = model->activeTab == LauncherContentTab::files;
        platform::Log::component("LauncherPanel",
                                 std::string("showing tab=") + (files ? "files" : "applications") +
                                     " entries=" + std::to_string(model->visibleEntries().size()));
    }
    services_.library->prewarmIcons(model->currentPageItemURLs(), prewarmedIconSide);
}

void Controller::observeModelChanges() {
    if (modelObserver_)
        return;
    modelObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        tarvelloModelDidChangeNotification, nullptr, platform::DispatchQueue::main(),
        [weak = weak_from_this()](const platform::Notification&) {
            if (auto self = weak.lock())
                self->scheduleSnapshotRefreshAfterModelChange();
        });
}

void Controller::scheduleSnapshotRefreshAfterModelChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isPanelVisible())
        return;
    // A burst of changes gives one reload after its last change.
    if (pendingSnapshotRefreshWorkItem_)
        pendingSnapshotRefreshWorkItem_->cancel();
    pendingSnapshotRefreshWorkItem_ = platform::WorkItem::make([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->reloadCatalogSnapshot(false);
    });
    MainQueue::asyncAfter(modelChangeReloadDelay, pendingSnapshotRefreshWorkItem_);
}

void Controller::stopModelObservation() {
    if (pendingSnapshotRefreshWorkItem_)
        pendingSnapshotRefreshWorkItem_->cancel();
    pendingSnapshotRefreshWorkItem_.reset();
    modelObserver_.reset();
}

void Controller::reloadCatalogSnapshot(bool forceRefresh, std::function<void()> completion) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto generation = presentationGeneration_;
    const bool includeRecentItems = services_.content->activeTab() == LauncherContentTab::files ||
                                    recentItemsPresentationGeneration_ == generation;
    if (includeRecentItems)
        recentItemsPresentationGeneration_ = generation;
    services_.catalog->requestSnapshot(
        forceRefresh, includeRecentItems,
        [weak = weak_from_this(), generation, forceRefresh,
         completion = std::move(completion)](const LauncherSnapshot& snapshot) {
            if (auto self = weak.lock()) {
                self->applyReloadedSnapshot(snapshot, generation, forceRefresh, completion);
            }
        });
}

void Controller::applyReloadedSnapshot(const LauncherSnapshot& snapshot, std::int64_t generation,
                                       bool forceRefresh, const std::function<void()>& completion) {
    // A dropped answer never calls the caller's completion.
    if (!isPanelVisible() || presentationGeneration_ != generation)
        return;
    if (auto* model = services_.content->contentModel()) {
        model->applySnapshot(snapshot.applications, snapshot.recentItems, !forceRefresh);
        const auto selected = model->selectedApplicationItem();
        if (model->activeTab == LauncherContentTab::applications && selected &&
            model->resolvedApplicationRecentSourceItems() != model->snapshot().recentItems) {
            resolveApplicationRecentItems(selected);
        }
    } else {
        services_.content->applySnapshot(snapshot);
    }
    if (completion)
        completion();
}

void Controller::resolveApplicationRecentItems(const std::optional<LauncherApplicationItem>& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto resolution = ++applicationRecentItemsResolutionGeneration_;
    auto* model = services_.content->contentModel();
    if (!model)
        return;
    std::optional<std::string> key;
    if (item)
        key = item->canonicalPath();
    // Another application: its predecessor's documents leave the sidebar at once.
    if (key != model->resolvedApplicationRecentSelectionKey()) {
        model->clearResolvedApplicationRecentItems(key);
    }
    if (!item || !key || !item->hasInstalledApplicationURL() || !isPanelVisible() ||
        !isResolutionCurrent(*model, *key)) {
        return;
    }
    recentItemsPresentationGeneration_ = presentationGeneration_;
    const auto recents = model->snapshot().recentItems;
    if (!recents.empty()) {
        requestResolvedRecentItems(*item, recents, presentationGeneration_, resolution, *key);
        return;
    }
    services_.catalog->requestSnapshot(
        false, true,
        [weak = weak_from_this(), presentation = presentationGeneration_, resolution, key = *key,
         item = *item](const LauncherSnapshot& snapshot) {
            if (auto self = weak.lock()) {
                self->continueRecentItemsResolution(snapshot, presentation, resolution, key, item);
            }
        });
}

bool Controller::isResolutionCurrent(LauncherPanelContentModel& model,
                                     const std::string& key) const {
    if (model.activeTab != LauncherContentTab::applications)
        return false;
    const auto selected = model.selectedApplicationItem();
    return selected && selected->canonicalPath() == key;
}

LauncherPanelContentModel* Controller::currentModel(std::int64_t presentation,
                                                    std::optional<std::int64_t> resolution) {
    if (!isPanelVisible() || presentationGeneration_ != presentation)
        return nullptr;
    if (resolution && applicationRecentItemsResolutionGeneration_ != *resolution)
        return nullptr;
    return services_.content->contentModel();
}

void Controller::continueRecentItemsResolution(const LauncherSnapshot& snapshot,
                                               std::int64_t presentation, std::int64_t resolution,
                                               const std::string& key,
                                               const LauncherApplicationItem& item) {
    auto* model = currentModel(presentation, resolution);
    if (!model || !isResolutionCurrent(*model, key))
        return;
    model->applySnapshot(snapshot.applications, snapshot.recentItems, true);
    requestResolvedRecentItems(item, model->snapshot().recentItems, presentation, resolution, key);
}

void Controller::requestResolvedRecentItems(const LauncherApplicationItem& item,
                                            std::vector<LauncherRecentItem> sources,
                                            std::int64_t presentation, std::int64_t resolution,
                                            const std::string& key) {
    services_.library->requestRecentItems(
        item, sources, applicationRecentItemsLimit,
        [weak = weak_from_this(), presentation, resolution, key,
         sources](std::vector<LauncherRecentItem> resolved) {
            auto self = weak.lock();
            if (!self)
                return;
            auto* model = self->currentModel(presentation, resolution);
            if (!model || !self->isResolutionCurrent(*model, key))
                return;
            // Resolved against recent items the panel no longer shows.
            if (model->snapshot().recentItems != sources)
                return;
            model->applyResolvedApplicationRecentItems(std::move(resolved), sources, key);
        });
}

} // namespace tarvello
