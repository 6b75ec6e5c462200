#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherRecentItem.h"

#include <vector>

namespace tarvello {

// What the catalog delivers: the applications in list order and the recent items.
struct LauncherSnapshot {
    std::vector<LauncherApplicationItem> applications;
    std::vector<LauncherRecentItem> recentItems;

    // The shared empty snapshot, the initial one of the catalog, the bar and the panel.
    static const LauncherSnapshot& empty();

    bool operator==(const LauncherSnapshot&) const = default;
};

} // namespace tarvello
