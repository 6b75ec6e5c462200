#include "app/ProgramBarServices.h"

#include "app/ProgramDetailPanelMonitors.h"
#include "bar/BarPanel.h"
#include "bar/TarvelloDetailPanelController.h"
#include "bar/TarvelloWindowContextMenuController.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/FileViewer.h"
#include "tracking/Window.h"
#include "tracking/WindowActivation.h"

namespace tarvello {

namespace {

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
    services.installMouseMonitors = installDetailPanelMouseMonitors;
    TarvelloDetailPanelController::serviceSlot().replace(
        std::make_shared<TarvelloDetailPanelController>(std::move(services)));
}

void installProgramWindowContextMenu(const ShellServices& shell) {
    TarvelloWindowContextMenuController::Services services;
    services.windowFocus = windowModelActions();
    if (auto application = shell.application) {
        services.beep = [application] { application->beep(); };
    }
    services.revealFile = [](const std::string& path) {
        platform::FileViewer::current().activateFileViewerSelecting({path});
    };
    if (auto alerts = shell.alerts) {
        services.showAlert = [alerts](const std::string& message, const std::string& information) {
            alerts->present({Alert::Style::warning, message, information, {"OK"}},
                            AlertPresenter::Presentation::modal);
        };
    }
    TarvelloWindowContextMenuController::serviceSlot().replace(
        std::make_shared<TarvelloWindowContextMenuController>(std::move(services)));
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

void ProgramWorkspaceNeighbours::dismissLauncherIfDisplayRemoved(std::uint32_t displayID) {
    if (launcherPresentedDisplayID() == displayID) {
        LauncherPanelController::shared().dismiss(false);
    }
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

} // namespace

std::shared_ptr<DetailPanelControl> makeProgramDetailPanel() {
    return std::make_shared<ProgramDetailPanel>();
}

} // namespace tarvello
