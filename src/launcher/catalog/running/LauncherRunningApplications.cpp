#include "launcher/catalog/running/LauncherRunningApplications.h"

#include "foundation/ApplicationBundleFilter.h"
#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/Paths.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"
#include "storage/FileManager.h"
#include "tracking/Application.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/Applications.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "workspace/core/Space.h"

#include <algorithm>
#include <iterator>

namespace tarvello {

using RunningState = LauncherApplicationItem::RunningState;

namespace {

constexpr std::string_view steamIdentifier = "com.valvesoftware.steam";

bool isSteam(const platform::RunningApplication& running) {
    return normalizedApplicationBundleIdentifier(running.bundleIdentifier()) == steamIdentifier;
}

// Windows the Launcher counts: every real window, minimised or hidden ones included.
constexpr WindowExclusionOptions listedWindows = WindowExclusionOptions::lenient();

std::vector<std::shared_ptr<Window>> windowsOf(const Application& application) {
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& [id, window] : application.windowsStorage.storage) {
        windows.push_back(window);
    }
    return windows;
}

RunningState runningState(bool isHidden, const std::vector<std::shared_ptr<Window>>& windows) {
    if (isHidden) {
        return RunningState::hidden;
    }
    std::vector<std::shared_ptr<Window>> shown;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(shown),
                 [](const auto& window) { return !window->isMinimized; });
    if (shown.empty()) {
        return RunningState::noWindows;
    }
    auto onCurrentSpace = [](const auto& window) {
        return std::any_of(window->spaces.begin(), window->spaces.end(),
                           [](const auto& space) { return space && space->isCurrent; });
    };
    if (std::any_of(shown.begin(), shown.end(), onCurrentSpace)) {
        return RunningState::currentSpaceWindow;
    }
    if (std::any_of(shown.begin(), shown.end(),
                    [](const auto& window) { return !window->spaces.empty(); })) {
        return RunningState::otherSpaceWindow;
    }
    return RunningState::currentSpaceWindow;
}

std::optional<std::string> trimmedName(const std::optional<std::string>& name) {
    auto trimmed = platform::trimmingWhitespaceAndNewlines(name.value_or(""));
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

std::optional<std::string>
runningApplicationBundleURL(const platform::RunningApplication& running) {
    auto bundle = running.bundlePath();
    if (!bundle) {
        return std::nullopt;
    }
    if (isSteam(running)) {
        if (auto steam =
                platform::Workspace::current().urlForApplication(std::string(steamIdentifier))) {
            return platform::canonicalPath(steam->path());
        }
    }
    return bundle;
}

std::string runningApplicationDisplayName(const platform::RunningApplication& running,
                                          const std::string& bundleURL) {
    if (isSteam(running)) {
        for (const auto& process : platform::Workspace::current().runningApplications()) {
            if (process->bundleIdentifier() == steamIdentifier) {
                return trimmedName(process->localizedName()).value_or("Steam");
            }
        }
        return "Steam";
    }
    if (auto name = trimmedName(running.localizedName())) {
        return *name;
    }
    return platform::deletingPathExtension(platform::lastPathComponent(bundleURL));
}

RunningState launcherRunningState(const Application& application) {
    return runningState(application.runningApplication->isHidden(), windowsOf(application));
}

RunningState wineRunningState(const Application& application,
                              const std::vector<std::shared_ptr<Window>>& windows) {
    return runningState(application.runningApplication->isHidden(), windows);
}

bool isWineWindowOrderedBefore(const Window& left, const Window& right,
                               const Application& application) {
    if (left.isFocused != right.isFocused) {
        return left.isFocused;
    }
    if (application.mainWindowID) {
        const bool leftIsMain = left.id == *application.mainWindowID;
        const bool rightIsMain = right.id == *application.mainWindowID;
        if (leftIsMain != rightIsMain) {
            return leftIsMain;
        }
    }
    auto onCurrentSpace = [](const Window& window) {
        return std::any_of(window.spaces.begin(), window.spaces.end(),
                           [](const auto& space) { return space && space->isCurrent; });
    };
    if (onCurrentSpace(left) != onCurrentSpace(right)) {
        return onCurrentSpace(left);
    }
    if (left.isMinimized != right.isMinimized) {
        return !left.isMinimized;
    }
    if (left.lastAccessedAt != right.lastAccessedAt) {
        return left.lastAccessedAt > right.lastAccessedAt;
    }
    return left.id < right.id;
}

std::string wineDisplayName(const Application& application,
                            std::vector<std::shared_ptr<Window>> windows) {
    std::stable_sort(windows.begin(), windows.end(), [&](const auto& left, const auto& right) {
        return isWineWindowOrderedBefore(*left, *right, application);
    });
    for (const auto& window : windows) {
        if (auto title = trimmedName(window->title)) {
            return *title;
        }
    }
    return trimmedName(application.runningApplication->localizedName()).value_or("Wine");
}

std::optional<LauncherRunningApplication> wineRunningApplication(const Application& application) {
    const auto& running = *application.runningApplication;
    const auto processIdentifier = running.processIdentifier();
    if (!application.isBundlelessWineWindowOwner || running.isTerminated() ||
        !isWineWindowOwnerProcess(running)) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& window : windowsOf(application)) {
        auto owner = window->application();
        if (owner && owner->runningApplication->processIdentifier() == processIdentifier &&
            !window->exclusionReason(listedWindows)) {
            windows.push_back(window);
        }
    }
    if (windows.empty()) {
        return std::nullopt;
    }
    auto identity = LauncherRuntimeProcessIdentity::capture(running, processIdentifier);
    if (!identity) {
        return std::nullopt;
    }
    return LauncherRunningApplication{
        .name = wineDisplayName(application, windows),
        .target = LauncherApplicationTarget::bundlelessWine(std::move(*identity)),
        .runningState = wineRunningState(application, windows),
        .showsInDockWhileRunning =
            running.activationPolicy() == platform::ActivationPolicy::regular,
        .hasLauncherWindowWhileRunning = true,
    };
}

std::optional<LauncherRunningApplication>
launcherRunningApplication(const Application& application,
                           const LauncherAccessibleFolders& folders) {
    if (application.isBundlelessWineWindowOwner) {
        return wineRunningApplication(application);
    }
    const auto& running = *application.runningApplication;
    if (running.isTerminated() || isUniversalControlApplication(running) ||
        isOwnApplication(running) || !shouldObserveApplication(running)) {
        return std::nullopt;
    }
    auto url = runningApplicationBundleURL(running);
    if (!url || !isApplicationBundlePath(*url) ||
        !LauncherFileServices::current().isURLWithinAccessibleFolders(*url, folders)) {
        return std::nullopt;
    }
    auto identifier = normalizedApplicationBundleIdentifier(running.bundleIdentifier());
    if (isOwnApplicationBundle(*url, identifier)) {
        return std::nullopt;
    }
    // A process that ended meanwhile shows neither in the Dock nor with a window.
    const bool isRunning = !running.isTerminated();
    return LauncherRunningApplication{
        .name = resolveApplicationDisplayName(*url, preferredLocalizations(),
                                              runningApplicationDisplayName(running, *url),
                                              *FileManager::defaultManager()),
        .target = LauncherApplicationTarget::installedApplication(*url),
        .bundleIdentifier = identifier,
        .runningState = launcherRunningState(application),
        .showsInDockWhileRunning =
            isRunning && running.activationPolicy() == platform::ActivationPolicy::regular,
        .hasLauncherWindowWhileRunning = isRunning && application.hasLauncherWindow(),
        .addedAt = LauncherCatalog::applicationAddedDate(*url),
    };
}

std::vector<LauncherRunningApplication> runningLauncherApplications() {
    const auto folders = LauncherFileServices::current().accessibleFolders();
    std::vector<LauncherRunningApplication> result;
    for (const auto& [processIdentifier, application] : Applications::shared().storage) {
        if (auto listed =
                application ? launcherRunningApplication(*application, folders) : std::nullopt) {
            result.push_back(std::move(*listed));
        }
    }
    return result;
}

platform::RunningApplicationPtr
runningApplicationForIdentity(const LauncherRuntimeProcessIdentity& identity) {
    if (identity.processIdentifier <= 0) {
        return nullptr;
    }
    auto running = platform::Workspace::current().runningApplication(identity.processIdentifier);
    if (!running || running->isTerminated() || !isWineWindowOwnerProcess(*running)) {
        return nullptr;
    }
    auto captured = LauncherRuntimeProcessIdentity::capture(*running, identity.processIdentifier);
    return captured == identity ? running : nullptr;
}

} // namespace tarvello
