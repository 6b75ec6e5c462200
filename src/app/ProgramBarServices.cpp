#include "app/ProgramBarServices.h"

#include "app/ProgramContextMenuSources.h"
#include "app/ProgramDetailPanelMonitors.h"
#include "bar/BarPanel.h"
#include "bar/ClockDetailPanelController.h"
#include "bar/TarvelloDetailPanelController.h"
#include "bar/TarvelloWindowContextMenuController.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/FileViewer.h"
#include "shell/RuntimeEnvironmentGuard.h"
#include "stash/StashDemoItems.h"
#include "tracking/ApplicationNotificationStatusMonitor.h"
#include "tracking/Applications.h"
#include "tracking/Window.h"
#include "tracking/WindowActivation.h"
#include "tracking/WindowScreenshotService.h"
#include "workspace/Workspace.h"

namespace tarvello {

namespace {

TarvelloDetailPanelController& host() {
    return TarvelloDetailPanelController::shared();
}

using ScreenshotCompletion = TarvelloWindowContextMenuController::ScreenshotCompletion;
using ScreenshotResult = TarvelloWindowContextMenuController::ScreenshotResult;

void saveWindowScreenshot(std::uint32_t windowID, std::optional<std::string> applicationName,
                          std::optional<std::string> title, ScreenshotCompletion completion) {
    WindowScreenshotService::shared().saveScreenshot(
        windowID, std::move(applicationName), std::move(title),
        [completion](std::variant<WindowScreenshotResult, WindowScreenshotError> outcome) {
            if (auto* saved = std::get_if<WindowScreenshotResult>(&outcome)) {
                constexpr std::string_view scheme = "file://";
                std::string path = saved->fileURL;
                if (path.starts_with(scheme)) {
                    path.erase(0, scheme.size());
                }
                completion(ScreenshotResult{path, ""});
            } else {
                completion({std::nullopt,
                            std::get<WindowScreenshotError>(outcome).localizedDescription()});
            }
        });
}

void copyWindowScreenshot(std::uint32_t windowID, ScreenshotCompletion completion) {
    WindowScreenshotService::shared().copyScreenshotToPasteboard(
        windowID, [completion](std::optional<WindowScreenshotError> error) {
            completion({std::nullopt, error ? error->localizedDescription() : ""});
        });
}

WindowFocusActions windowModelActions() {
    return {[](Window& window) { window.focus(); }, activateWindowThroughWindowServer};
}

} // namespace

namespace {

class DockBadgeMonitor final : public BadgeMonitorControl {
public:
    void start() override { monitor().start(); }
    void stop() override { monitor().stop(); }
    void setAccessibilityPermission(bool granted) override {
        monitor().setAccessibilityPermission(granted);
    }
    void setRuntimeActive(bool active) override { monitor().setRuntimeActive(active); }

private:
    static ApplicationNotificationStatusMonitor& monitor() {
        return ApplicationNotificationStatusMonitor::shared();
    }
};

} // namespace

std::shared_ptr<BadgeMonitorControl> makeProgramBadgeMonitor() {
    return std::make_shared<DockBadgeMonitor>();
}

void installProgramDetailPanelHost(const ShellServices& shell) {
    TarvelloDetailPanelController::Services services;
    services.windowFocus = windowModelActions();
    if (auto application = shell.application) {
        services.beep = [application] { application->beep(); };
        services.activateApplication = [application] { application->activateIgnoringOtherApps(); };
    }
    services.installMouseMonitors = installDetailPanelMouseMonitors;
    services.demoStashItems = [] { return makeDemoStashItems(demoLauncherContentFolder()); };
    TarvelloDetailPanelController::serviceSlot().replace(
        std::make_shared<TarvelloDetailPanelController>(std::move(services)));
}

void installProgramWindowContextMenu(const ShellServices& shell) {
    TarvelloWindowContextMenuController::Services services;
    services.windowFocus = windowModelActions();
    if (auto application = shell.application) {
        services.beep = [application] { application->beep(); };
    }
    services.saveWindowScreenshot = saveWindowScreenshot;
    services.copyWindowScreenshot = copyWindowScreenshot;
    services.revealFile = [](const std::string& path) {
        platform::FileViewer::current().activateFileViewerSelecting({path});
    };
    if (auto alerts = shell.alerts) {
        services.showAlert = [alerts](const std::string& message, const std::string& information) {
            alerts->present({Alert::Style::warning, message, information, {"OK"}},
                            AlertPresenter::Presentation::modal);
        };
    }
    auto sources = std::make_shared<ProgramContextMenuSources>();
    ContextMenuSources::serviceSlot().replace(sources);
    auto beep = services.beep;
    services.performApplicationAction = [sources, beep](LauncherSidebarApplicationAction action,
                                                        const std::string& applicationKey) {
        if (auto item = sources->applicationItem(applicationKey)) {
            LauncherPanelController::shared().performApplicationAction(action, *item);
        } else if (beep) {
            beep();
        }
    };
    services.performMenuCommand = [sources, beep](const LauncherAXMenuCommandItem& command,
                                                  const ResolvedAXMenuCommand& resolved) {
        auto item = sources->applicationItem(command.usageKey.applicationSelectionKey);
        if (!item) {
            if (beep) {
                beep();
            }
            return;
        }
        auto& controller = LauncherPanelController::shared();
        controller.resolvedMenuCommandsByID().insert_or_assign(command.id, resolved);
        controller.performMenuCommand(command, *item);
    };
    services.openRecentItem = [sources, beep](const LauncherRecentItem& recent,
                                              const std::string& applicationKey) {
        auto item = sources->applicationItem(applicationKey);
        auto url = item ? item->installedApplicationURL() : std::nullopt;
        if (url) {
            LauncherPanelController::shared().openFileWithApplication(recent, *url);
        } else if (beep) {
            beep();
        }
    };
    TarvelloWindowContextMenuController::serviceSlot().replace(
        std::make_shared<TarvelloWindowContextMenuController>(std::move(services)));
}

void fillProgramBarServices(BarServices& bar, const ShellServices& shell) {
    if (auto application = shell.application) {
        bar.beep = [application] { application->beep(); };
        bar.terminateApplication = [application] { application->terminate(); };
    }
    bar.endBadgeMode = [] {
        if (auto& workspace = Workspace::shared(); workspace.areBadgesVisible) {
            workspace.hideBadges(false);
        }
    };
    if (auto settings = shell.settingsWindow) {
        bar.openSettingsWindow = [settings] { settings->showSettingsWindow(); };
        // The only Dock the program shows this button for is the simulated one, whose position
        // the General tab sets.
        bar.openDockPositionSettings = [settings] {
            settings->showSettingsWindow();
            settings->selectPreferencesTab("general");
        };
    }
    bar.windowFocus = windowModelActions();
    bar.toggleLauncherPanel = [](BarPanel& panel) {
        LauncherPanelController::shared().toggleFromBar(panel.displayID());
    };
    bar.toggleDetail = [](BarPanel& panel, BarServices::DetailContent content) {
        host().toggle(content, panel);
    };
    bar.dismissDetailOfBar = [](BarPanel& panel,
                                std::optional<BarServices::DetailContent> content) {
        host().dismissIfShownFrom(panel, content);
    };
    bar.dismissStashDetailIfUnlocked = [](BarPanel& panel) {
        host().dismissUnlockedStashShownFrom(panel);
    };
    bar.dismissDetailPanel = [](bool restoreFocus) { host().dismiss(restoreFocus); };
    bar.openActivityMonitor = [] { host().openActivityMonitor(); };
    bar.showContextMenu = [](BarPanel& panel, std::uint32_t windowID, QWidget& source) {
        std::optional<std::string> title;
        for (const auto& item : panel.model().items) {
            if (item.windowID == windowID) {
                title = item.title;
            }
        }
        TarvelloWindowContextMenuController::shared().presentMenu(windowID, source, title);
    };
}

void ProgramWorkspaceNeighbours::dismissLauncher(bool restoreFocus) {
    LauncherPanelController::shared().dismiss(restoreFocus);
}

void ProgramWorkspaceNeighbours::repositionLauncherForDisplayChange() {
    LauncherPanelController::shared().repositionForDisplayChange();
}

void ProgramWorkspaceNeighbours::dismissLauncherIfDisplayRemoved(std::uint32_t displayID) {
    LauncherPanelController::shared().dismissIfDisplayRemoved(displayID);
}

void ProgramWorkspaceNeighbours::rebuildLauncherForAppearanceChange() {
    LauncherPanelController::shared().rebuildPanelForAppearanceChange();
}

std::optional<std::uint32_t> ProgramWorkspaceNeighbours::launcherPresentedDisplayID() {
    auto& launcher = LauncherPanelController::shared();
    return launcher.isPanelVisible() ? launcher.presentedDisplayID() : std::nullopt;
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

// The application model follows the Workspace's display changes: windows met while the
// displays settled are read once they have settled.
void ProgramWorkspaceNeighbours::refreshAllWindows() {
    Applications::shared().refreshAllWindows();
}

void ProgramWorkspaceNeighbours::scheduleSpaceReconciliation() {
    Applications::shared().scheduleSpaceReconciliation(true);
}

void ProgramWorkspaceNeighbours::refreshFocusedApplication() {
    Applications::shared().refreshFocusedApplication();
}

void ProgramWorkspaceNeighbours::scheduleQuickStaleWindowCleanup() {
    Applications::shared().scheduleQuickStaleWindowCleanup();
}

void ProgramWorkspaceNeighbours::scheduleDisplayConfigurationOverlapChecks() {
    Applications::shared().scheduleDisplayConfigurationOverlapChecks();
}

void ProgramWorkspaceNeighbours::cancelPendingRefreshes() {
    Applications::shared().cancelPendingRefreshes();
}

namespace {

class ProgramDetailPanel final : public DetailPanelControl {
public:
    void present(Content content, std::optional<std::uint32_t> displayID,
                 bool pinnedForAutomation) override {
        if (auto bar = host().findSourceBar(displayID)) {
            host().present(hostContent(content), *bar, pinnedForAutomation);
        }
    }
    void presentPerformancePage(std::optional<std::uint32_t> displayID, bool pinnedForAutomation,
                                PerformanceDetailTab tab) override {
        host().presentPerformanceOnLaunch(displayID, pinnedForAutomation, tab);
    }

private:
    static WorkspaceNeighbours::DetailContent hostContent(Content content) {
        switch (content) {
        case Content::performance:
            return WorkspaceNeighbours::DetailContent::performance;
        case Content::clock:
            return WorkspaceNeighbours::DetailContent::clock;
        case Content::stash:
            return WorkspaceNeighbours::DetailContent::stash;
        }
        return WorkspaceNeighbours::DetailContent::performance;
    }
};

class ProgramClockPanel final : public ClockPanelControl {
public:
    void presentPanel(std::optional<std::uint32_t> displayID) override {
        ClockDetailPanelController::presentPanel(displayID);
    }
};

} // namespace

std::shared_ptr<DetailPanelControl> makeProgramDetailPanel() {
    return std::make_shared<ProgramDetailPanel>();
}

std::shared_ptr<ClockPanelControl> makeProgramClockPanel() {
    return std::make_shared<ProgramClockPanel>();
}

} // namespace tarvello
