#pragma once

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

    // The usage records of installed applications, by canonical path: an entry for each given
    // path that has one. Callers pass only installed applications' paths (a bundleless Wine item
    // never has usage) and reuse the paths they already resolved. Blocks while the settings
    // database answers.
    virtual LauncherApplicationUsageTable
    launcherApplicationUsageForCanonicalPaths(const std::vector<std::string>& canonicalPaths) = 0;

    // Canonical paths of the applications pinned in the Dock. Safe to call from any thread; the
    // implementation guards and keeps its own cached set.
    virtual std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() = 0;

    static LauncherApplicationUsageProvider& current();
    // Puts `provider` in place (null restores the default); returns the previous one.
    static std::shared_ptr<LauncherApplicationUsageProvider>
    install(std::shared_ptr<LauncherApplicationUsageProvider> provider);
};

} // namespace tarvello
