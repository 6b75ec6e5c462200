#include "launcher/catalog/running/LauncherDesktopCatalogSources.h"

#include "launcher/catalog/LauncherApplicationList.h"
#include "launcher/catalog/LauncherApplicationScan.h"
#include "launcher/catalog/LauncherMetadataRecentDocuments.h"
#include "launcher/catalog/LauncherRecentItems.h"
#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "platform/core/MainThreadCheck.h"

namespace tarvello {

LauncherDesktopCatalogSources::LauncherDesktopCatalogSources(
    InstalledApplications installedApplications)
    : installedApplications_(std::move(installedApplications)) {
    if (!installedApplications_) {
        installedApplications_ = [] {
            return scanInstalledApplications(LauncherApplicationScanPlaces::standard());
        };
    }
}

std::vector<LauncherRunningApplication> LauncherDesktopCatalogSources::runningApplications() {
    TARVELLO_CHECK_MAIN_THREAD();
    return runningLauncherApplications();
}

std::vector<std::string> LauncherDesktopCatalogSources::quickRecentDocumentURLs() {
    // This program keeps no documents of its own, so the shared list is the whole quick source.
    return sharedFileListRecentDocumentURLs();
}

std::vector<LauncherMetadataRecentDocument>
LauncherDesktopCatalogSources::metadataRecentDocuments() {
    return fetchMetadataRecentDocuments();
}

std::vector<LauncherRecentItem>
LauncherDesktopCatalogSources::makeRecentItems(const LauncherRecentItemSources& sources) {
    return tarvello::makeRecentItems(sources);
}

LauncherSnapshot
LauncherDesktopCatalogSources::buildSnapshot(const std::vector<LauncherRunningApplication>& running,
                                             const LauncherRecentItemSources& sources) {
    return {mergeLauncherApplications(installedApplications_(), running),
            sources.isEmpty() ? std::vector<LauncherRecentItem>{}
                              : tarvello::makeRecentItems(sources)};
}

} // namespace tarvello
