#pragma once

#include "bar/BarServices.h"
#include "shell/ShellServices.h"
#include "workspace/WorkspaceNeighbours.h"

#include <memory>

namespace tarvello {

// Makes the program's detail panel host the shared one.
void installProgramDetailPanelHost(const ShellServices& shell);

// The shell's handle on the Dock badge monitor the running applications read their badges from.
std::shared_ptr<BadgeMonitorControl> makeProgramBadgeMonitor();

// Makes the program's window context menu the shared one.
void installProgramWindowContextMenu(const ShellServices& shell);

// What the program's bars reach through their services: the application, the settings window,
// the detail panel host and the window actions. The Launcher panel stays unset until it arrives.
void fillProgramBarServices(BarServices& bar, const ShellServices& shell);

// What the program's workspace asks of the Launcher panel and the detail panel host.
class ProgramWorkspaceNeighbours final : public WorkspaceNeighbours {
public:
    void dismissLauncher(bool restoreFocus) override;
    void repositionLauncherForDisplayChange() override;
    void dismissLauncherIfDisplayRemoved(std::uint32_t displayID) override;
    void rebuildLauncherForAppearanceChange() override;
    std::optional<std::uint32_t> launcherPresentedDisplayID() override;
    void dismissDetailPanel(bool restoreFocus) override;
    std::optional<std::uint32_t> detailPresentedDisplayID(DetailContent content) override;
    void rebuildDetailPanel(DetailContent content,
                            std::optional<std::uint32_t> barDisplayID) override;
    void refreshAllWindows() override;
    void scheduleSpaceReconciliation() override;
    void refreshFocusedApplication() override;
    void scheduleQuickStaleWindowCleanup() override;
    void scheduleDisplayConfigurationOverlapChecks() override;
    void cancelPendingRefreshes() override;
};

// What the shell's launch actions open on the shared detail panel host.
std::shared_ptr<DetailPanelControl> makeProgramDetailPanel();
// The clock detail the launch switch opens.
std::shared_ptr<ClockPanelControl> makeProgramClockPanel();

} // namespace tarvello
