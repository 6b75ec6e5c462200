#pragma once

#include "app/shell/ShellServices.h"
#include "foundation/TarvelloRunMode.h"

#include <memory>

namespace tarvello {

namespace platform {
class LogindWatcher;
class SimulatedDesktop;
} // namespace platform

class BarFactory;
class DemoBarIconSource;
class Workspace;
class WorkspaceNeighbours;

// The program's workspace: made with the bars the window toolkit shows, started with the run
// mode the shell applied at launch, handed every run-mode change, stopped at termination. The
// login manager's sleep, wake and session changes reach it as the desktop's notifications.
class ProgramWorkspace final : public WorkspaceControl {
public:
    ProgramWorkspace(std::shared_ptr<BarFactory> bars,
                     std::shared_ptr<platform::SimulatedDesktop> desktop,
                     std::shared_ptr<DemoBarIconSource> demoIcons = nullptr,
                     std::shared_ptr<WorkspaceNeighbours> neighbours = nullptr);
    ~ProgramWorkspace() override;

    void start(TarvelloRunMode mode, bool hasAccessibilityPermission);
    void stop();
    void applyRunMode(bool isDockLauncherOnly) override;

private:
    void watchLoginManager();

    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<platform::SimulatedDesktop> desktop_;
    std::unique_ptr<platform::LogindWatcher> logind_;
    bool isStarted_ = false;
};

} // namespace tarvello
