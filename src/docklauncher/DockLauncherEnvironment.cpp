#include "docklauncher/DockLauncherEnvironment.h"

#include "docklauncher/DockLauncherPanelBridge.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/EventMonitors.h"
#include "runtime/LaunchSwitches.h"
#include "shell/TarvelloRunModeCoordinator.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

LauncherPanelController& DockLauncherEnvironment::launcherPanel() {
    return LauncherPanelController::shared();
}

bool DockLauncherEnvironment::isDockReopenAllowed() const {
    return isDockReopenArmed() && !isDemoMode();
}

bool DockLauncherEnvironment::isDemoMode() const {
    return isDemoModeEnabled();
}

bool DockLauncherEnvironment::isDockAbsentByDesign() const {
    return platform::DockService::current().isAbsentByDesign();
}

bool DockLauncherEnvironment::isAccessibilityTrusted() const {
    return platform::Accessibility::current().isProcessTrusted();
}

bool DockLauncherEnvironment::isDockReopenArmed() const {
    return TarvelloRunModeCoordinator::shared().isDockReopenArmed();
}

bool DockLauncherEnvironment::isDisplayTopologySettling() const {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

std::optional<std::uint32_t> DockLauncherEnvironment::focusedWindowDisplayID() const {
    return KeyboardLayerServices::current().workspace->focusedWindowDisplayID();
}

platform::ScreenPoint DockLauncherEnvironment::mouseLocation() const {
    return platform::EventMonitors::current().mouseLocation();
}

void DockLauncherEnvironment::resolveDockPanel(
    std::optional<platform::ScreenPoint> location, std::optional<std::uint32_t> displayID,
    LauncherDockIconResolver::PanelCompletion completion) {
    LauncherDockIconResolver::instance(client_)->resolveDockPanelResolution(location, displayID,
                                                                            std::move(completion));
}

void DockLauncherEnvironment::resolveDockIcon(std::optional<std::uint32_t> displayID,
                                              platform::ScreenPoint location,
                                              LauncherDockIconResolver::IconCompletion completion) {
    LauncherDockIconResolver::instance(client_)->resolveDockIcon(displayID, location,
                                                                 std::move(completion));
}

void DockLauncherEnvironment::invalidateDockLookups() {
    LauncherDockIconResolver::instance(client_)->invalidate();
}

void DockLauncherEnvironment::scheduleOutsideDismissalCheck(
    const DockLauncherPassThroughOutsideDismissalDeferralToken& token) {
    DockLauncherPanelBridge::shared()->scheduleOutsideDismissalCheck(token);
}

} // namespace tarvello
