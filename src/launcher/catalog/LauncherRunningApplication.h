#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"

namespace tarvello {

// One running application as the catalog reports it before the merge into the application
// list. A running application always has a state.
struct LauncherRunningApplication {
    std::string name;
    LauncherApplicationTarget target;
    std::optional<std::string> bundleIdentifier{};
    LauncherApplicationItem::RunningState runningState =
        LauncherApplicationItem::RunningState::noWindows;
    bool showsInDockWhileRunning = false;
    bool hasLauncherWindowWhileRunning = false;
    std::optional<platform::Date> addedAt{};

    bool operator==(const LauncherRunningApplication&) const = default;
};

} // namespace tarvello
