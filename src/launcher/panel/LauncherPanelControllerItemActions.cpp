#include "launcher/commands/LauncherFileActions.h"
#include "launcher/commands/LauncherRunningApplicationsForItem.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/Workspace.h"
#include "runtime/LaunchSwitches.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <stdexcept>

namespace tarvello {

using Controller = LauncherPanelController;

namespace {

void copyPathToPasteboard(const std::string& path) {
    try {
        platform::Pasteboard::general().writeString(path);
    } catch (const std::logic_error&) {
        // No clipboard to write to: nothing to copy into.
    }
}

} // namespace

void Controller::openRecentItem(const LauncherRecentItem& item) {
    performFileAction(LauncherSidebarFileAction::open, item);
}

void Controller::performFileAction(LauncherSidebarFileAction action,
                                   const LauncherRecentItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto path = launcherActionableFilePath(item.url);
    if (!path) {
        services_.opening->beep();
        return;
    }
    using enum LauncherSidebarFileAction;
    switch (action) {
    case quickLook:
        services_.content->showQuickLookPreview(item);
        return;
    case open:
        TarvelloSettings::forgetQuickLookAccess(item.url);
        markLauncherCatalogFilesStale();
        keepOrDismissAfterAction();
        services_.opening->openURL(*path);
        scheduleLockedKeyboardFocusRestore();
        return;
    case revealInFinder:
        keepOrDismissAfterAction();
        revealInFileViewer(*path);
        scheduleLockedKeyboardFocusRestore();
        return;
    case copyItem:
        keepOrDismissAfterAction();
        copyItemsToPasteboard(*path);
        return;
    case copyPath:
        keepOrDismissAfterAction();
        copyPathToPasteboard(*path);
        return;
    case openInTerminal:
        openFileInTerminalApplication(item, *path);
        return;
    case openInEditor:
        openFileInEditorApplication(item, *path);
        return;
    case showInfo:
        keepOrDismissAfterAction();
        showFileInformation(*path);
        return;
    }
}

void Controller::openFileWithApplication(const LauncherRecentItem& item,
                                         const std::string& applicationURL) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto path = launcherActionableFilePath(item.url);
    if (!path || !isOpenableApplicationURL(applicationURL)) {
        services_.opening->beep();
        return;
    }
    TarvelloSettings::forgetQuickLookAccess(item.url);
    markLauncherCatalogFilesStale();
    // The application could not take it: the file is at least shown.
    openURLWithApplication(*path, applicationURL, [path = *path] { revealInFileViewer(path); });
}

void Controller::openOrRevealPathBarURL(const std::string& url, bool reveal) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled())
        return;
    const auto path = launcherActionableFilePath(url);
    if (!path) {
        services_.opening->beep();
        return;
    }
    keepOrDismissAfterAction();
    if (reveal) {
        revealInFileViewer(*path);
    } else {
        services_.opening->openURL(*path);
    }
    scheduleLockedKeyboardFocusRestore();
}

void Controller::performApplicationAction(LauncherSidebarApplicationAction action,
                                          const LauncherApplicationItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& opening = *services_.opening;
    auto& workspace = platform::Workspace::current();
    using enum LauncherSidebarApplicationAction;
    if (action == revealInFinder) {
        const auto url = item.installedApplicationURL();
        if (!url) {
            opening.beep();
            return;
        }
        keepOrDismissAfterAction();
        revealInFileViewer(*url);
        scheduleLockedKeyboardFocusRestore();
        return;
    }
    const auto running = runningApplicationsForLauncherItem(item);
    if (running.empty()) {
        if (action == open && item.hasInstalledApplicationURL()) {
            openApplicationItem(item);
        } else {
            opening.beep();
        }
        return;
    }
    const auto first = running.front()->processIdentifier();
    keepOrDismissAfterAction();
    const bool shows =
        action == open || (action == toggleVisibility && running.front()->isHidden());
    if (shows) {
        for (const auto& application : action == open ? std::vector{running.front()} : running)
            workspace.unhideApplication(application->processIdentifier());
        workspace.activateApplication(first, platform::ApplicationActivationOptions::allWindows);
        scheduleLockedKeyboardFocusRestore();
    } else if (action == toggleVisibility) {
        for (const auto& application : running)
            workspace.hideApplication(application->processIdentifier());
    } else if (!workspace.terminateApplication(first)) {
        opening.beep();
    } else if (auto* model = services_.content->contentModel()) {
        model->rememberQuitSelectionAnchor(item);
    }
}

} // namespace tarvello
