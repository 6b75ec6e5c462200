#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "launcher/catalog/LauncherRunningApplication.h"
#include "platform/core/PropertyList.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// A runnable application bundle: "Contents/MacOS/<stem>" and an Info.plist of `information`
// naming it as the executable. Returns the bundle's path.
inline std::string makeApplicationBundle(const TemporaryFolder& folder, const std::string& relative,
                                         platform::PropertyDictionary information = {}) {
    const auto bundle = folder.makeFolder(relative);
    const auto executable = std::filesystem::path(relative).stem().string();
    folder.makeFolder(relative + "/Contents/MacOS");
    std::ofstream(bundle + "/Contents/MacOS/" + executable) << "#!/bin/sh\n";
    information.try_emplace("CFBundleExecutable", executable);
    std::ofstream(bundle + "/Contents/Info.plist") << *platform::PropertyList::encode(
        platform::PropertyValue(std::move(information)), platform::PropertyList::Format::xml);
    return bundle;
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
    // Further keys an application's usage is stored under, by its canonical path.
    std::unordered_map<std::string, std::vector<std::string>> moreUsageKeys;
    int usageReads = 0;

    std::set<std::string> usageKeys(const LauncherApplicationItem& item,
                                    const std::string& canonicalPath,
                                    CanonicalPathResolver& paths) override {
        auto keys = LauncherApplicationUsageProvider::usageKeys(item, canonicalPath, paths);
        if (auto more = moreUsageKeys.find(canonicalPath); more != moreUsageKeys.end()) {
            keys.insert(more->second.begin(), more->second.end());
        }
        return keys;
    }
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

// The Launcher's file side as a test sets it: readable folders, a protected folder, build
// folders by a path fragment, exclusion names and the metadata query's records; it records the
// queries and folder accesses asked of it. Installed for the life of the object.
class RecordingLauncherFileServices final : public LauncherFileServices {
public:
    struct Query {
        std::string text;
        std::vector<std::string> scopes;
        bool sortByLastUse = false;
        std::size_t limit = 0;
    };

    LauncherAccessibleFolders folders;
    std::vector<std::string> scopes;            // the file search scopes
    std::optional<std::string> protectedFolder; // readable only when it is a folder above
    std::string buildFolderFragment = "/DerivedData/";
    std::unordered_set<std::string> names; // exclusion names
    std::vector<platform::PropertyDictionary> records;
    std::vector<Query> queries;
    int accessesBegun = 0;
    int accessesEnded = 0;

    std::vector<std::string> protectedDefaultFolders() override {
        return protectedFolder ? std::vector<std::string>{*protectedFolder}
                               : std::vector<std::string>{};
    }
    LauncherAccessibleFolders accessibleFolders() override { return folders; }
    std::vector<std::string> fileSearchScopes(const LauncherAccessibleFolders&) override {
        return scopes;
    }
    bool isURLWithinAccessibleFolders(const std::string& url,
                                      const LauncherAccessibleFolders& given) override {
        if (!protectedFolder || !url.starts_with(*protectedFolder + "/")) {
            return true;
        }
        for (const auto& folder : given.authorized) {
            if (url.starts_with(folder + "/")) {
                return true;
            }
        }
        return false;
    }
    FolderAccesses beginSecurityScopedAccess(const std::vector<std::string>& folders) override {
        ++accessesBegun;
        FolderAccesses accesses;
        for (const auto& folder : folders) {
            accesses.emplace_back(folder, true);
        }
        return accesses;
    }
    void endSecurityScopedAccess(const FolderAccesses&) override { ++accessesEnded; }
    std::vector<platform::PropertyDictionary> runMetadataQuery(const std::string& text,
                                                               const std::vector<std::string>& in,
                                                               bool sortByLastUse,
                                                               std::size_t limit) override {
        queries.push_back({text, in, sortByLastUse, limit});
        return records;
    }
    bool isInsideDeveloperBuildFolder(const std::string& url,
                                      std::map<std::string, bool, std::less<>>&) override {
        return url.find(buildFolderFragment) != std::string::npos;
    }
    std::unordered_set<std::string> exclusionNames() override { return names; }
};

class ScopedFileServices {
public:
    RecordingLauncherFileServices& operator*() { return *services_; }
    RecordingLauncherFileServices* operator->() { return services_.get(); }

private:
    std::shared_ptr<RecordingLauncherFileServices> services_ =
        std::make_shared<RecordingLauncherFileServices>();
    platform::ScopedServiceOverride<LauncherFileServices> installed_{services_};
};

} // namespace tarvello::testing
