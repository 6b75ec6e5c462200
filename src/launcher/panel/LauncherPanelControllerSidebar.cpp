#include "launcher/commands/LauncherFileActions.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherUserFolders.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/fs/Paths.h"
#include "runtime/LaunchSwitches.h"

#include <cmath>

namespace tarvello {

using Controller = LauncherPanelController;

void Controller::focusSidebarWindow(std::uint32_t windowID) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled()) {
        return;
    }
    keepOrDismissAfterAction();
    auto& windows = *services_.windows;
    if (windows.knownWindow(windowID)) {
        windows.focus(windowID);
        return;
    }
    if (!windows.activateThroughWindowServer(windowID)) {
        services_.opening->beep();
    }
}

void Controller::performGlobalSidebarAction(const LauncherGlobalSidebarAction& action) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isDemoModeEnabled() || action.demoFolderValue()) {
        return;
    }
    if (action.isAddFolder()) {
        showAddFolderPanel();
        return;
    }
    if (const auto* folder = action.userFolderValue()) {
        openLauncherFolder(folder->url);
        return;
    }
    switch (*action.quickActionValue()) {
    case LauncherQuickAction::settings:
        services_.dockLauncher->cancelPendingResolution();
        cancelPendingKeyboardDockPresentation();
        dismiss(false);
        services_.application->openSettingsWindow();
        return;
    case LauncherQuickAction::protectedFolderAccess:
        if (isLauncherFileAccessDenied()) {
            openFileAccessSettings();
        } else {
            requestFileAccess();
        }
        return;
    case LauncherQuickAction::systemApplicationsFolder:
    case LauncherQuickAction::userApplicationsFolder:
        if (auto url = folderURL(*action.quickActionValue())) {
            openLauncherFolder(*url);
        }
        return;
    }
}

// Opened in the file manager also when the probe failed: the manager says why it cannot show it.
void Controller::openLauncherFolder(const std::string& url) {
    keepOrDismissAfterAction();
    requestLauncherFolderAccess(url, [weak = weak_from_this(), url](bool) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        markLauncherCatalogFilesStale();
        self->services_.opening->openURL(url);
        self->scheduleLockedKeyboardFocusRestore();
    });
}

std::optional<platform::ScreenRect> Controller::addFolderPanelFrame() const {
    if (!isPanelVisible()) {
        return std::nullopt;
    }
    auto panelFrame = panel_->currentFrame();
    const auto screens = platform::Displays::screens();
    if (!panelFrame || screens.empty()) {
        return std::nullopt;
    }
    // The panel's screen, else the main one.
    const auto* screen = &screens.front();
    double bestArea = 0;
    for (const auto& candidate : screens) {
        if (const double area = candidate.frame.intersectionArea(*panelFrame); area > bestArea) {
            screen = &candidate;
            bestArea = area;
        }
    }
    return launcherAddFolderPanelFrame(*panelFrame, screen->visibleFrame);
}

platform::ScreenRect launcherAddFolderPanelFrame(const platform::ScreenRect& launcher,
                                                 const platform::ScreenRect& visible) {
    constexpr double margin = 12;
    constexpr double height = 500;
    const double left = launcher.maxX() + margin;
    const double available = std::max(0.0, visible.maxX() - left - margin);
    const double width = std::max(480.0, std::min(700.0, available));
    double x = left;
    if (available - width > 0) {
        x += (available - width) * 0.5;
    }
    // Kept inside the visible frame: with less room than its width the panel moves left
    // instead of running off the screen.
    if (x + width > visible.maxX() - margin) {
        x = std::max(visible.minX() + margin, visible.maxX() - margin - width);
    }
    const double y0 = std::min(visible.midY() - height / 2, visible.maxY() - height - margin);
    const double y = y0 <= visible.minY() + margin ? visible.minY() + margin : y0;
    return {std::round(x), std::round(y), width, height};
}

void Controller::showAddFolderPanel() {
    TARVELLO_CHECK_MAIN_THREAD();
    isAddFolderPanelShown_ = true;
    services_.application->activateIgnoringOtherApps();
    services_.application->showAddFolderPanel(
        addFolderPanelFrame(), [weak = weak_from_this()](std::optional<std::string> folder) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->isAddFolderPanelShown_ = false;
            if (!folder) {
                return;
            }
            platform::MainQueue::async([self, url = platform::standardizedPath(*folder)] {
                self->handleAddFolderPanelResult(url);
            });
        });
}

void Controller::handleAddFolderPanelResult(const std::string& folderURL) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto url = platform::standardizedPath(folderURL);
    addLauncherUserFolder(url);
    requestAccessForAddedLauncherFolder(url, weak_from_this());
    markLauncherCatalogFilesStale();
    services_.content->reloadSidebar();
}

void Controller::reloadAfterFolderChange() {
    markLauncherCatalogFilesStale();
    if (auto* model = services_.content->contentModel()) {
        model->resetFileSearch();
    }
    reloadCatalogSnapshot(true);
}

void Controller::removeUserFolder(const LauncherGlobalSidebarAction& action) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto* folder = action.userFolderValue();
    if (isDemoModeEnabled() || !folder) {
        return;
    }
    removeLauncherUserFolder(folder->url);
    markLauncherCatalogFilesStale();
    if (auto* model = services_.content->contentModel()) {
        model->resetFileSearch();
    }
    services_.content->reloadSidebar();
    reloadCatalogSnapshot(true);
}

} // namespace tarvello
