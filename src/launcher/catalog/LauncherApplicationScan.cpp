#include "launcher/catalog/LauncherApplicationScan.h"

#include "foundation/ApplicationBundleFilter.h"
#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "storage/FileManager.h"

namespace tarvello {

namespace {

bool booleanEntry(const std::optional<platform::PropertyDictionary>& information,
                  const std::string& key) {
    if (!information) {
        return false;
    }
    auto found = information->find(key);
    const bool* value = found == information->end() ? nullptr : found->second.get<bool>();
    return value && *value;
}

} // namespace

LauncherApplicationScanPlaces LauncherApplicationScanPlaces::standard() {
    return {LauncherCatalog::finderApplicationURLs(), LauncherCatalog::applicationDirectoryURLs()};
}

void appendScannedApplication(const std::string& url,
                              std::optional<LauncherApplicationResourceValues> values,
                              const FileManager& fileManager,
                              std::vector<LauncherApplicationItem>& items) {
    if (!fileManager.fileExists(url)) {
        return;
    }
    if (!values) {
        values = readApplicationResourceValues(url);
    }
    if (!values || values->isHidden) {
        return;
    }
    const auto information = bundleInformationDictionary(url);
    const auto identifier = bundleIdentifierOfBundle(url);
    ApplicationBundleFilterOptions options{
        .isAgent = booleanEntry(information, "LSUIElement"),
        .isBackgroundOnly = booleanEntry(information, "LSBackgroundOnly"),
        .allowsAgent = true,
    };
    const auto normalized = normalizedApplicationBundleIdentifier(identifier);
    if (!isApplicationBundleAllowed(url, identifier, options) ||
        isOwnApplicationBundle(url, normalized)) {
        return;
    }
    items.push_back(LauncherApplicationItem{
        .name =
            resolveApplicationDisplayName(url, preferredLocalizations(), std::nullopt, fileManager),
        .target = LauncherApplicationTarget::installedApplication(url),
        .bundleIdentifier = normalized,
        .addedAt = LauncherCatalog::applicationAddedDate(url, values),
    });
}

std::vector<LauncherApplicationItem>
scanInstalledApplications(const LauncherApplicationScanPlaces& places) {
    const auto fileManager = FileManager::defaultManager();
    std::vector<LauncherApplicationItem> items;
    for (const auto& url : places.extraApplicationURLs) {
        appendScannedApplication(url, std::nullopt, *fileManager, items);
    }
    for (const auto& folder : places.applicationFolders) {
        for (const auto& url :
             enumerateApplicationBundles(folder, *fileManager, applicationScanDepth)) {
            if (auto values = readApplicationResourceValues(url)) {
                appendScannedApplication(url, values, *fileManager, items);
            }
        }
    }
    return items;
}

} // namespace tarvello
