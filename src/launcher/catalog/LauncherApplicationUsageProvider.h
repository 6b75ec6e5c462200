#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageRecord.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvello {

// Learned usage by canonical path.
using LauncherApplicationUsageTable =
    std::unordered_map<std::string, LauncherApplicationUsageRecord>;

// What ranking reads from the settings store: learned usage and the Dock's pinned applications.
// The settings store installs its implementation; until then nothing is learned or pinned.
class LauncherApplicationUsageProvider {
public:
    virtual ~LauncherApplicationUsageProvider() = default;

    // An entry for each installed item with a usage record, keyed by its canonical path; never
    // one for a bundleless Wine item. Blocks while the settings database answers.
    virtual LauncherApplicationUsageTable
    launcherApplicationUsageForItems(const std::vector<LauncherApplicationItem>& items) = 0;

    // Canonical paths of the applications pinned in the Dock. Safe to call from any thread; the
    // implementation guards and keeps its own cached set.
    virtual std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() = 0;

    static LauncherApplicationUsageProvider& current();
    // Puts `provider` in place (null restores the default); returns the previous one.
    static std::shared_ptr<LauncherApplicationUsageProvider>
    install(std::shared_ptr<LauncherApplicationUsageProvider> provider);
};

} // namespace tarvello
