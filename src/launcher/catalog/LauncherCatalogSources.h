#pragma once

#include "launcher/catalog/LauncherRecentItemSources.h"
#include "launcher/catalog/LauncherRunningApplication.h"
#include "launcher/catalog/LauncherSnapshot.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvello {

// What the catalog reads of the desktop and the disk to build its snapshots. None of it fails:
// what cannot be read contributes nothing.
class LauncherCatalogSources {
public:
    virtual ~LauncherCatalogSources() = default;

    // Main thread only: the application model lives there.
    virtual std::vector<LauncherRunningApplication> runningApplications() = 0;
    // The system's recent documents, then the program's own, each path once.
    virtual std::vector<std::string> quickRecentDocumentURLs() = 0;
    // Catalog queue. Waits for its search.
    virtual std::vector<LauncherMetadataRecentDocument> metadataRecentDocuments() = 0;
    // Catalog queue.
    virtual std::vector<LauncherRecentItem>
    makeRecentItems(const LauncherRecentItemSources& sources) = 0;
    // Catalog queue: the installed applications merged with `running`, and the recent items of
    // `sources`.
    virtual LauncherSnapshot buildSnapshot(const std::vector<LauncherRunningApplication>& running,
                                           const LauncherRecentItemSources& sources) = 0;

    // Reads nothing and finds nothing.
    static std::shared_ptr<LauncherCatalogSources> none();
};

} // namespace tarvello
