#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherRunningApplication.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvello::testing {

using RunningState = LauncherApplicationItem::RunningState;

inline LauncherApplicationItem installedItem(std::string name, std::string path,
                                             std::optional<std::string> bundleIdentifier = {}) {
    return LauncherApplicationItem{
        .name = std::move(name),
        .target = LauncherApplicationTarget::installedApplication(std::move(path)),
        .bundleIdentifier = std::move(bundleIdentifier),
    };
}

inline LauncherRuntimeProcessIdentity wineIdentity(std::int32_t processIdentifier = 4321,
                                                   std::int32_t microseconds = 5) {
    return {processIdentifier, 1700000000, microseconds, "/opt/wine/bin/wine64"};
}

inline LauncherApplicationItem wineItem(std::string name, LauncherRuntimeProcessIdentity identity) {
    return LauncherApplicationItem{
        .name = std::move(name),
        .target = LauncherApplicationTarget::bundlelessWine(std::move(identity)),
    };
}

// A running item shown in the Dock in the given state.
inline LauncherApplicationItem running(LauncherApplicationItem item, RunningState state) {
    item.runningState = state;
    item.showsInDockWhileRunning = true;
    return item;
}

// Learned usage and Dock-pinned paths a test sets; installed for the lifetime of the object.
class FakeLauncherApplicationUsageProvider final : public LauncherApplicationUsageProvider {
public:
    LauncherApplicationUsageTable usage;
    std::unordered_set<std::string> pinned;
    int usageReads = 0;

    // A new table on every read, as after a change of the stored usage.
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() override {
        ++usageReads;
        return std::make_shared<const LauncherApplicationUsageTable>(usage);
    }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override { return pinned; }
};

// A fake usage provider in place for the life of the object.
class ScopedUsageProvider {
public:
    FakeLauncherApplicationUsageProvider& operator*() { return *provider_; }
    FakeLauncherApplicationUsageProvider* operator->() { return provider_.get(); }

private:
    std::shared_ptr<FakeLauncherApplicationUsageProvider> provider_ =
        std::make_shared<FakeLauncherApplicationUsageProvider>();
    platform::ScopedServiceOverride<LauncherApplicationUsageProvider> installed_{provider_};
};

} // namespace tarvello::testing
