#include "app/ProgramBarServices.h"

#include "app/runtime/LaunchSwitches.h"
#include "bar/TarvelloDetailPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "tracking/Window.h"
#include "tracking/WindowActivation.h"

namespace tarvello {

namespace {

constexpr double launchActionDelay = 0.8;

TarvelloDetailPanelController& host() {
    return TarvelloDetailPanelController::shared();
}

WindowFocusActions windowModelActions() {
    return {[](Window& window) { window.focus(); }, activateWindowThroughWindowServer};
}

} // namespace

void installProgramDetailPanelHost(const ShellServices& shell) {
    TarvelloDetailPanelController::Services services;
    services.windowFocus = windowModelActions();
    if (auto application = shell.application) {
        services.beep = [application] { application->beep(); };
        services.activateApplication = [application] { application->activateIgnoringOtherApps(); };
    }
    TarvelloDetailPanelController::serviceSlot().replace(
        std::make_shared<TarvelloDetailPanelController>(std::move(services)));
}

void fillProgramBarServices(BarServices& bar, const ShellServices& shell) {
    if (auto application = shell.application) {
        bar.beep = [application] { application->beep(); };
        bar.terminateApplication = [application] { application->terminate(); };
    }
    if (auto settings = shell.settingsWindow) {
        bar.openSettingsWindow = [settings] { settings->showSettingsWindow(); };
    }
    bar.windowFocus = windowModelActions();
    bar.toggleDetail = [](BarPanel& panel, BarServices::DetailContent content) {
        host().toggle(content, panel);
    };
    bar.dismissDetailOfBar = [](BarPanel& panel,
                                std::optional<BarServices::DetailContent> content) {
        host().dismissIfShownFrom(panel, content);
    };
    bar.dismissDetailPanel = [](bool restoreFocus) { host().dismiss(restoreFocus); };
    bar.openActivityMonitor = [] { host().openActivityMonitor(); };
}

void ProgramWorkspaceNeighbours::dismissDetailPanel(bool restoreFocus) {
    host().dismiss(restoreFocus);
}

std::optional<std::uint32_t>
ProgramWorkspaceNeighbours::detailPresentedDisplayID(DetailContent content) {
    return host().displayIDPresenting(content);
}

void ProgramWorkspaceNeighbours::rebuildDetailPanel(DetailContent content,
                                                    std::optional<std::uint32_t> barDisplayID) {
    host().rebuildPanel(content, barDisplayID);
}

void scheduleDetailPanelLaunchActions() {
    struct Action {
        LaunchSwitch launchSwitch;
        std::optional<PerformanceDetailTab> tab;
    };
    const Action actions[] = {
        {LaunchSwitches::openPerformanceOnLaunch, std::nullopt},
        {LaunchSwitches::openPerformanceMemoryOnLaunch, PerformanceDetailTab::memory},
        {LaunchSwitches::openPerformanceDiskOnLaunch, PerformanceDetailTab::disk},
    };
    for (const auto& action : actions) {
        if (isLaunchSwitchEnabled(action.launchSwitch)) {
            auto tab = action.tab;
            platform::MainQueue::asyncAfter(launchActionDelay, [tab] {
                host().presentPerformanceOnLaunch(std::nullopt, true, tab);
            });
            return;
        }
    }
}

} // namespace tarvello
