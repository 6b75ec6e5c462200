#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationResourceValues.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

class FileManager;

// Where the catalog looks for installed applications: single bundles first, then folders.
struct LauncherApplicationScanPlaces {
    std::vector<std::string> extraApplicationURLs;
    std::vector<std::string> applicationFolders;

    // Finder's fixed place and the catalog's five application folders.
    static LauncherApplicationScanPlaces standard();
};

// Bundles at most this many folders below an application folder are found.
inline constexpr int applicationScanDepth = 2;

// The applications the Launcher lists from `places`, in scan order: shown, runnable here, not
// background-only and not this program. Catalog queue.
std::vector<LauncherApplicationItem>
scanInstalledApplications(const LauncherApplicationScanPlaces& places);

// Appends the item of the bundle at `url` when it qualifies; `values` already read, or none
// to read them now.
void appendScannedApplication(const std::string& url,
                              std::optional<LauncherApplicationResourceValues> values,
                              const FileManager& fileManager,
                              std::vector<LauncherApplicationItem>& items);

} // namespace tarvello
