#include "app/ProgramContextMenuSources.h"

#include "foundation/ApplicationBundleFilter.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "launcher/commands/LauncherRunningApplicationsForItem.h"
#include "launcher/commands/LauncherSidebarRows.h"
#include "launcher/files/LauncherApplicationRecentItemsProvider.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"

#include <memory>

namespace tarvello {

void ProgramContextMenuSources::requestSnapshot(std::function<void(RecentItems)> completion) {
    LauncherCatalog::shared().requestSnapshot(
        false, true, [kept = snapshot_, completion](const LauncherSnapshot& snapshot) {
            *kept = snapshot;
            completion(snapshot.recentItems);
        });
}

void ProgramContextMenuSources::requestRecentDocuments(
    const std::string& applicationKey, RecentItems source, std::size_t limit,
    std::function<void(RecentItems)> completion) {
    auto item = applicationItem(applicationKey);
    if (!item || !item->hasInstalledApplicationURL()) {
        platform::MainQueue::async([completion] { completion({}); });
        return;
    }
    contextMenuRecentItemsResolver().requestRecentItems(*item, std::move(source),
                                                        static_cast<int>(limit), completion);
}

std::optional<std::int32_t>
ProgramContextMenuSources::runningProcess(const std::string& applicationKey) {
    auto item = applicationItem(applicationKey);
    if (!item) {
        return std::nullopt;
    }
    auto running = runningApplicationsForLauncherItem(*item);
    if (running.empty()) {
        return std::nullopt;
    }
    return running.front()->processIdentifier();
}

ContextMenuMenuTree
ProgramContextMenuSources::readApplicationMenuTree(std::int32_t processIdentifier,
                                                   const std::string& applicationKey) {
    return tarvello::readApplicationMenuTree(processIdentifier, applicationKey);
}

const platform::DispatchQueue& ProgramContextMenuSources::menuCommandQueue() {
    return LauncherPanelController::shared().menuCommandQueue();
}

void ProgramContextMenuSources::scheduleMenuCommandUsagePrune(
    const std::string& applicationKey,
    const std::unordered_set<LauncherMenuCommandUsageKey>& usageKeys) {
    auto item = applicationItem(applicationKey);
    if (item && item->hasInstalledApplicationURL()) {
        LauncherPanelController::shared().scheduleMenuCommandUsagePrune(applicationKey, usageKeys);
    }
}

ContextMenuRows ProgramContextMenuSources::buildRows(const std::string& applicationKey,
                                                     const std::vector<LauncherAXMenuNode>& roots,
                                                     const RecentItems& recentItems) {
    auto item = applicationItem(applicationKey);
    if (!item) {
        return {};
    }
    return buildLauncherSidebarRows(LauncherContentTab::applications, item, std::nullopt,
                                    recentItems, *snapshot_, roots, {}, false, false);
}

std::optional<LauncherApplicationItem>
ProgramContextMenuSources::applicationItem(const std::string& applicationKey) const {
    if (applicationKey.empty()) {
        return std::nullopt;
    }
    for (const auto& application : snapshot_->applications) {
        if (application.canonicalPath() == applicationKey) {
            return application;
        }
    }
    for (const auto& [processIdentifier, application] : Applications::shared().storage) {
        if (!application) {
            continue;
        }
        auto item = makeLauncherApplicationItem(*application);
        if (item && item->canonicalPath() == applicationKey) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<LauncherApplicationItem> makeLauncherApplicationItem(const Application& application) {
    const auto& running = application.runningApplication;
    if (!running || running->isTerminated()) {
        return std::nullopt;
    }
    auto url = runningApplicationBundleURL(*running);
    if (!url || !isApplicationBundlePath(*url)) {
        return std::nullopt;
    }
    auto identifier = normalizedApplicationBundleIdentifier(running->bundleIdentifier());
    if (isOwnApplicationBundle(*url, identifier)) {
        return std::nullopt;
    }
    LauncherApplicationItem item;
    item.name = runningApplicationDisplayName(*running, *url);
    item.target = LauncherApplicationTarget::installedApplication(*url);
    item.bundleIdentifier = identifier;
    item.runningState = launcherRunningState(application);
    item.showsInDockWhileRunning =
        running->activationPolicy() == platform::ActivationPolicy::regular;
    item.hasLauncherWindowWhileRunning = application.hasLauncherWindow();
    return item;
}

} // namespace tarvello
