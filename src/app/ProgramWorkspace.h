#pragma once

#include "foundation/TarvelloRunMode.h"
#include "shell/ShellServices.h"

#include <memory>

namespace tarvello {

namespace platform {
class LogindWatcher;
class Desktop;
} // namespace platform

class BarFactory;
class DemoBarIconSource;
class Workspace;
class WorkspaceNeighbours;

// The program's workspace: made with the bars the window toolkit shows, its presentation started
// by the shell's launch, handed every run-mode change and permission change, stopped at
// termination. The login manager's sleep, wake and session changes reach the desktop's
// workspace notifications while the presentation runs.
class ProgramWorkspace final : public WorkspaceControl {
public:
    ProgramWorkspace(std::shared_ptr<BarFactory> bars, std::shared_ptr<platform::Desktop> desktop,
                     std::shared_ptr<DemoBarIconSource> demoIcons = nullptr,
                     std::shared_ptr<WorkspaceNeighbours> neighbours = nullptr);
    ~ProgramWorkspace() override;

    void startPresentation(TarvelloRunMode mode) override;
    void stopPresentation() override;
    void applyRunMode(bool isDockLauncherOnly) override;
    void refreshAccessibilityPermission(bool granted) override;
    void refreshInterfaceAppearance() override;

private:
    // The login manager's watcher, once made off the main thread; one made for a presentation
    // that stopped meanwhile is dropped.
    struct LoginWatch {
        std::shared_ptr<platform::LogindWatcher> watcher;
    };
    void watchLoginManager();

    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<platform::Desktop> desktop_;
    std::shared_ptr<LoginWatch> logind_;
    bool isStarted_ = false;
};

} // namespace tarvello
