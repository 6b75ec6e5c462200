#pragma once

#include "shell/ShellServices.h"

namespace tarvello {

// The application shell's handle on the Dock launcher.
class DockLauncherShellBridge final : public DockLauncherControl {
public:
    bool isResolutionPending() const override;
    void cancelPendingResolution() override;
    bool settleEarlyFocusHandOff() override;
    void handleDockActivation(bool armed, bool isReopenEvent) override;
    void startClickInterceptor() override;
    void stopClickInterceptor() override;
    void startExternalFocusTracker() override;
    void stopExternalFocusTracker() override;
    bool insertDockMenuScrollBoundaryOwner() override;
    bool removeDockMenuScrollBoundaryOwner() override;
};

} // namespace tarvello
