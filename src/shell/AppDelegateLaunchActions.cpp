#include "shell/AppDelegate.h"

#include "foundation/TarvelloSettingsFeatures.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "runtime/LaunchSwitches.h"

namespace tarvello {

using platform::MainQueue;

namespace {

std::optional<std::uint32_t> mainScreenDisplayID() {
    auto screens = platform::Displays::screens();
    return screens.empty() ? std::nullopt : screens.front().displayID;
}

} // namespace

void AppDelegate::scheduleLaunchAction(std::function<void()> action) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    MainQueue::asyncAfter(launchActionDelay, [weak, action = std::move(action)] {
        if (auto delegate = weak.lock()) {
            action();
        }
    });
}

void AppDelegate::performLaunchSwitchActions() {
    TARVELLO_CHECK_MAIN_THREAD();
    // Naming a tab opens the window on it.
    auto settingsTab = openSettingsTabName();
    if (settingsTab || isLaunchSwitchEnabled(LaunchSwitches::openSettingsOnLaunch)) {
        scheduleLaunchAction([this, settingsTab] { openSettingsForLaunchAction(settingsTab); });
    }
    bool files = isLaunchSwitchEnabled(LaunchSwitches::openLauncherFilesOnLaunch);
    bool launcher = files || isLaunchSwitchEnabled(LaunchSwitches::openLauncherOnLaunch);
    bool clock = isLaunchSwitchEnabled(LaunchSwitches::openClockOnLaunch);
    bool stash = isLaunchSwitchEnabled(LaunchSwitches::openStashOnLaunch);
    bool performance = isLaunchSwitchEnabled(LaunchSwitches::openPerformanceOnLaunch);
    bool memory = isLaunchSwitchEnabled(LaunchSwitches::openPerformanceMemoryOnLaunch);
    bool disk = isLaunchSwitchEnabled(LaunchSwitches::openPerformanceDiskOnLaunch);
    auto tabName = openPerformanceTabName();
    auto namedTab = tabName ? performanceDetailTabNamed(*tabName) : std::nullopt;
    if (tabName && !namedTab) {
        platform::Log::standardError("No performance tab is named \"" + *tabName + "\"");
    }
    auto display = automationDisplayID();
    bool pinned = isDemoModeEnabled() && launcher && (performance || memory || disk || namedTab);

    if (launcher) {
        scheduleLaunchAction([this, display, files, pinned] {
            openLauncherForLaunchAction(display, files, pinned);
        });
    }
    if (clock) {
        std::weak_ptr<ClockPanelControl> panel = dependencies_.services.clockPanel;
        scheduleLaunchAction([panel, display] {
            if (auto control = panel.lock()) {
                control->presentPanel(display);
            }
        });
    }
    if (stash) {
        scheduleLaunchAction([this, display] { openStashForLaunchAction(display); });
    }
    if (disk || memory || namedTab) {
        auto page = namedTab ? *namedTab
                    : disk   ? PerformanceDetailTab::disk
                             : PerformanceDetailTab::memory;
        scheduleLaunchAction([this, display, pinned, page] {
            openPerformancePageForLaunchAction(display, pinned, page);
        });
    } else if (performance) {
        scheduleLaunchAction(
            [this, display, pinned] { openPerformanceForLaunchAction(display, pinned); });
    }
}

void AppDelegate::openSettingsForLaunchAction(const std::optional<std::string>& tab) {
    auto& settings = *dependencies_.services.settingsWindow;
    settings.showSettingsWindow();
    if (tab && !settings.selectPreferencesTab(*tab)) {
        platform::Log::component("Settings", "no settings tab named \"" + *tab + "\" to open");
    }
}

void AppDelegate::openLauncherForLaunchAction(std::optional<std::uint32_t> displayID, bool filesTab,
                                              bool pinned) {
    if (!displayID) {
        displayID = mainScreenDisplayID();
    }
    dependencies_.services.launcherPanel->presentForAutomation(displayID, filesTab, pinned);
}

void AppDelegate::openStashForLaunchAction(std::optional<std::uint32_t> displayID) {
    if (isDemoModeEnabled() || TarvelloSettings::isStashEnabled()) {
        dependencies_.services.detailPanel->present(DetailPanelControl::Content::stash, displayID,
                                                    false);
    }
}

void AppDelegate::openPerformanceForLaunchAction(std::optional<std::uint32_t> displayID,
                                                 bool pinned) {
    if (isDemoModeEnabled() || TarvelloSettings::isPerformanceMonitorEnabled()) {
        dependencies_.services.detailPanel->present(DetailPanelControl::Content::performance,
                                                    displayID, pinned);
    }
}

void AppDelegate::openPerformancePageForLaunchAction(std::optional<std::uint32_t> displayID,
                                                     bool pinned, PerformanceDetailTab page) {
    if (isDemoModeEnabled() || TarvelloSettings::isPerformanceMonitorEnabled()) {
        dependencies_.services.detailPanel->presentPerformancePage(displayID, pinned, page);
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isSecondaryInstanceWithoutRuntimeOwnership_) {
        return false;
    }
    if (isInitialSetupPending_) {
        presentInitialSetup();
        return false;
    }
    dependencies_.services.dockLauncher->handleDockActivation(
        dependencies_.coordinator->isDockReopenArmed() && !isDemoModeEnabled(), true);
    return false;
}

void AppDelegate::applicationDidResignActive() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& dock = *dependencies_.services.dockLauncher;
    if (!dock.settleEarlyFocusHandOff() && dock.isResolutionPending()) {
        dock.cancelPendingResolution();
    }
}

std::optional<DockMenu> AppDelegate::applicationDockMenu() const {
    if (!isInitialSetupPending_) {
        return dependencies_.coordinator->makeDockMenu();
    }
    return DockMenu{"Tarvello",
                    {{"Continue Setup\u2026", DockMenuAction::continueInitialSetup},
                     {"", std::nullopt, true, true},
                     {"Quit Tarvello", DockMenuAction::quitFromInitialSetupDockMenu}}};
}

void AppDelegate::performDockMenuAction(DockMenuAction action) {
    TARVELLO_CHECK_MAIN_THREAD();
    switch (action) {
    case DockMenuAction::continueInitialSetup:
        presentInitialSetup();
        return;
    case DockMenuAction::quitFromInitialSetupDockMenu:
        dependencies_.services.application->terminate();
        return;
    case DockMenuAction::toggleLauncherFromDockMenu:
    case DockMenuAction::openSettings:
    case DockMenuAction::quitApplication:
        dependencies_.coordinator->perform(action);
        return;
    }
}

} // namespace tarvello
