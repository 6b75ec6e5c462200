#pragma once

#include "launcher/catalog/LauncherCatalogSources.h"

#include <functional>
#include <vector>

namespace tarvello {

// The catalog's sources on a desktop: the installed applications (by default the scan of the
// application folders), the running ones from the application model, the recent-documents list,
// the metadata index's recent documents and the recent files and folders made of them.
class LauncherDesktopCatalogSources final : public LauncherCatalogSources {
public:
    using InstalledApplications = std::function<std::vector<LauncherApplicationItem>()>;

    explicit LauncherDesktopCatalogSources(InstalledApplications installedApplications = {});

    std::vector<LauncherRunningApplication> runningApplications() override;
    std::vector<std::string> quickRecentDocumentURLs() override;
    std::vector<LauncherMetadataRecentDocument> metadataRecentDocuments() override;
    std::vector<LauncherRecentItem>
    makeRecentItems(const LauncherRecentItemSources& sources) override;
    LauncherSnapshot buildSnapshot(const std::vector<LauncherRunningApplication>& running,
                                   const LauncherRecentItemSources& sources) override;

private:
    InstalledApplications installedApplications_;
};

} // namespace tarvello
