#include "app/LauncherCatalogSide.h"

#include "app/DesktopEntryApplicationSource.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/running/LauncherDesktopCatalogSources.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/StandardFolders.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/linux/LinuxRecentDocumentList.h"
#include "runtime/LaunchSwitches.h"
#include "shell/RuntimeEnvironmentGuard.h"
#include "storage/FileManager.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"
#include "storage/learning/TarvelloUserDataArchive.h"

namespace tarvello {

void installLauncherCatalog() {
    LauncherCatalog::Configuration configuration;
    configuration.pruning.prune = [](const std::vector<LauncherApplicationItem>& items,
                                     bool force) {
        TarvelloSettings::pruneLauncherApplicationUsage(items, force);
    };
    configuration.pruning.pruneAfterImport = [](const std::vector<LauncherApplicationItem>& items,
                                                const std::set<std::string>& importedKeys) {
        LauncherApplicationUsageRecorder::shared().pruneLauncherApplicationUsageAfterImport(
            items, importedKeys);
    };
    configuration.demoContentFolder = demoLauncherContentFolder();
    if (!isDemoModeEnabled()) {
        platform::RecentDocumentList::serviceSlot().replace(
            std::make_shared<platform::LinuxRecentDocumentList>());
        // On Linux the desktop entries are the installed applications.
        configuration.sources = std::make_shared<LauncherDesktopCatalogSources>([] {
            DesktopEntryApplicationSource entries;
            std::vector<std::string> paths;
            for (const auto& entry : platform::shownDesktopEntries()) {
                paths.push_back(entry.desktopFilePath);
            }
            return entries.validatedApplicationItems(paths);
        });
    }
    LauncherCatalog::configureShared(std::move(configuration));
    TarvelloUserDataArchive::setPruneAfterImport([](std::set<std::string> importedKeys) {
        platform::MainQueue::async([importedKeys = std::move(importedKeys)]() mutable {
            LauncherCatalog::shared().pruneApplicationUsageAfterImport(std::move(importedKeys));
        });
    });
    if (isDemoModeEnabled()) {
        return; // demo mode reads nothing of the machine
    }
    LauncherApplicationIndex::Persistence persistence;
    if (auto store = LauncherApplicationIndexCacheStore::makeDefault(
            FileManager::defaultManager(),
            std::string(platform::StandardFolders::bundleIdentifier))) {
        persistence.loadRecords = [store = *store] { return store.loadRecords(); };
        persistence.writeRecords = [store = *store](const auto& records) {
            return store.writeRecords(records);
        };
    }
    LauncherApplicationIndex::configureShared(std::make_shared<DesktopEntryApplicationSource>(),
                                              std::move(persistence));
    // Reported on the main thread through the GLib context Qt's event loop runs.
    static auto* monitor =
        new platform::DesktopEntryMonitor([] { LauncherApplicationIndex::shared().invalidate(); });
    (void)monitor;
}

} // namespace tarvello
