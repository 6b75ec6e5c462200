#include "launcher/commands/LauncherSidebarActionRows.h"

#include "foundation/TarvelloPalette.h"
#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "launcher/catalog/running/LauncherRunningApplications.h"
#include "launcher/commands/LauncherFileManagerName.h"
#include "platform/fs/Paths.h"
#include "platform/text/Trimming.h"
#include "runtime/LaunchSwitches.h"
#include "tracking/Application.h"
#include "tracking/Applications.h"
#include "tracking/Window.h"
#include "workspace/core/Space.h"

#include <algorithm>

namespace tarvello {

namespace {

using FileAction = LauncherSidebarFileAction;
using ApplicationAction = LauncherSidebarApplicationAction;

bool isOnCurrentSpace(const Window& window) {
    return std::any_of(window.spaces.begin(), window.spaces.end(),
                       [](const auto& space) { return space && space->isCurrent; });
}

LauncherSidebarWindowItem windowItem(const Window& window, const LauncherApplicationItem& item) {
    LauncherSidebarWindowItem made;
    made.windowID = window.id;
    made.title = platform::trimmingWhitespaceAndNewlines(window.title.value_or(""));
    if (made.title.empty()) {
        made.title = item.name;
    }
    if (window.isFocused) {
        made.subtitle = "Frontmost window";
        made.systemImageName = "record.circle.fill";
        made.accentColor = TarvelloPalette::frontmostWindowMintColor();
    } else if (window.isMinimized) {
        made.subtitle = "Minimized";
        made.systemImageName = "macwindow.badge.minus";
        made.accentColor = TarvelloPalette::sharedTertiaryLabelColor();
    } else {
        made.systemImageName = "macwindow";
        made.accentColor = TarvelloPalette::sharedSecondaryLabelColor();
    }
    return made;
}

} // namespace

std::vector<LauncherSidebarFileActionItem> makeFileActionItems(const LauncherRecentItem& item) {
    bool isFolder = item.kind == LauncherRecentItem::Kind::folder;
    std::vector<LauncherSidebarFileActionItem> items{
        {FileAction::open, isFolder ? "Open folder" : "Open file", "⌘O",
         isFolder ? "folder.fill" : "doc.fill", true},
    };
    // Revealing is the file manager's: named as it is, and left out where there is none.
    if (auto fileManager = launcherFileManagerName()) {
        items.push_back({FileAction::revealInFinder, *fileManager, "⌘R", "folder.fill", true});
    }
    items.insert(items.end(),
                 {
                     {FileAction::openInTerminal, "Terminal", "⌘T", "terminal.fill", true},
                     {FileAction::openInEditor, "Editor", "⌘E", "curlybraces.square.fill", true},
                     {FileAction::quickLook, "Quick Look", "Space, ⌘Y", "eye.fill", true},
                     {FileAction::showInfo, "Get Info", "⌘I", "info.circle.fill", true},
                     {FileAction::copyItem, isFolder ? "Copy folder" : "Copy file", "⌘C",
                      "doc.on.doc.fill", true},
                     // Command before Option, as the shortcut is typed here.
                     {FileAction::copyPath, "Copy Path", "⌘⌥C", "document.on.document.fill", true},
                 });
    return items;
}

std::vector<LauncherSidebarActionItem>
makeApplicationActionItems(const LauncherApplicationItem& item) {
    bool isRunning = item.runningState.has_value();
    bool isHidden = item.runningState == LauncherApplicationItem::RunningState::hidden;
    std::vector<LauncherSidebarActionItem> items;
    items.push_back({ApplicationAction::open, item.hasRuntimeProcessIdentity() ? "Focus" : "Open",
                     "⌘O", "arrow.up.forward.app", true});
    if (auto fileManager = launcherFileManagerName();
        fileManager && item.hasInstalledApplicationURL()) {
        items.push_back(
            {ApplicationAction::revealInFinder, *fileManager, "⌘R", "folder.fill", true});
    }
    items.push_back({ApplicationAction::toggleVisibility, isHidden ? "Show" : "Hide", "⌘H",
                     isHidden ? "eye.fill" : "eye.slash.fill", isRunning});
    items.push_back({ApplicationAction::quit, "Quit", "⌘Q", "xmark.circle.fill", isRunning});
    return items;
}

std::vector<LauncherSidebarWindowItem> makeWindowItems(const LauncherApplicationItem& item) {
    if (isDemoModeEnabled()) {
        return {};
    }
    std::shared_ptr<Application> match;
    for (const auto& [processIdentifier, application] : Applications::shared().storage) {
        if (application && runningApplicationMatchesItem(*application, item)) {
            match = application;
            break;
        }
    }
    if (!match) {
        return {};
    }
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& [windowID, window] : match->windowsStorage.storage) {
        if (window && !window->exclusionReason({.includeMinimized = true,
                                                .tolerateMinimizedPlacement = true,
                                                .includeHiddenApplications = false})) {
            windows.push_back(window);
        }
    }
    sortLauncherSidebarWindows(windows);
    std::vector<LauncherSidebarWindowItem> items;
    for (const auto& window : windows) {
        items.push_back(windowItem(*window, item));
    }
    return items;
}

bool launcherSidebarWindowPrecedes(const Window& a, const Window& b) {
    if (a.isFocused != b.isFocused) {
        return a.isFocused;
    }
    if (a.isMinimized != b.isMinimized) {
        return !a.isMinimized;
    }
    if (bool current = isOnCurrentSpace(a); current != isOnCurrentSpace(b)) {
        return current;
    }
    return a.lastAccessedAt > b.lastAccessedAt;
}

void sortLauncherSidebarWindows(std::vector<std::shared_ptr<Window>>& windows) {
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
        return launcherSidebarWindowPrecedes(*a, *b);
    });
}

bool runningApplicationMatchesItem(const Application& application,
                                   const LauncherApplicationItem& item) {
    const auto& running = application.runningApplication;
    if (!running) {
        return false;
    }
    if (const auto identity = item.runtimeProcessIdentity()) {
        auto process = runningApplicationForIdentity(*identity);
        return process && process->processIdentifier() == running->processIdentifier();
    }
    const auto url = item.installedApplicationURL();
    if (!url) {
        return false;
    }
    if (const auto bundle = running->bundlePath();
        bundle && platform::canonicalPath(*bundle) == platform::canonicalPath(*url)) {
        return true;
    }
    const auto own = normalizedApplicationBundleIdentifier(item.bundleIdentifier);
    return own && own == normalizedApplicationBundleIdentifier(running->bundleIdentifier());
}

} // namespace tarvello
