#include "launcher/commands/LauncherRunningApplicationsForItem.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <set>

namespace tarvello {
namespace {

constexpr const char* steamClient = "com.valvesoftware.steam";
constexpr const char* steamHelper = "com.valvesoftware.steam.helper";

bool isSteamClient(const platform::RunningApplication& application) {
    return application.bundleIdentifier() == steamClient;
}

} // namespace

bool steamApplicationPrecedes(const platform::RunningApplication& first,
                              const platform::RunningApplication& second) {
    if (isSteamClient(first) != isSteamClient(second))
        return isSteamClient(first);
    return first.processIdentifier() < second.processIdentifier();
}

void sortSteamApplications(std::vector<platform::RunningApplicationPtr>& applications) {
    std::stable_sort(applications.begin(), applications.end(),
                     [](const auto& a, const auto& b) { return steamApplicationPrecedes(*a, *b); });
}

std::vector<platform::RunningApplicationPtr>
uniqueRunningApplicationsByProcessIdentifier(std::vector<platform::RunningApplicationPtr> list) {
    std::set<int> seen;
    std::erase_if(list, [&](const auto& application) {
        return !seen.insert(application->processIdentifier()).second;
    });
    return list;
}

std::vector<platform::RunningApplicationPtr>
runningApplicationsForLauncherItem(const LauncherApplicationItem& item) {
    if (const auto identity = item.runtimeProcessIdentity()) {
        auto running = runningApplicationForIdentity(*identity);
        return running ? std::vector{running} : std::vector<platform::RunningApplicationPtr>{};
    }
    const auto url = item.installedApplicationURL();
    if (!url)
        return {};
    const auto path = platform::canonicalPath(*url);
    const auto identifier = normalizedApplicationBundleIdentifier(item.bundleIdentifier);
    std::vector<platform::RunningApplicationPtr> steam, byLocation, byIdentifier;
    for (const auto& running : platform::Workspace::current().runningApplications()) {
        if (const auto bundle = running->bundlePath();
            bundle && platform::canonicalPath(*bundle) == path) {
            byLocation.push_back(running);
        }
        if (identifier &&
            normalizedApplicationBundleIdentifier(running->bundleIdentifier()) == identifier) {
            byIdentifier.push_back(running);
        }
        const auto own = running->bundleIdentifier();
        if (identifier == steamClient && (own == steamClient || own == steamHelper))
            steam.push_back(running);
    }
    sortSteamApplications(steam);
    steam.insert(steam.end(), byLocation.begin(), byLocation.end());
    steam.insert(steam.end(), byIdentifier.begin(), byIdentifier.end());
    return uniqueRunningApplicationsByProcessIdentifier(std::move(steam));
}

} // namespace tarvello
