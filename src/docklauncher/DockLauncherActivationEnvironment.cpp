#include "docklauncher/DockLauncherActivationEnvironment.h"

#include "app/runtime/LaunchSwitches.h"
#include "app/shell/TarvelloRunModeCoordinator.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/EventMonitors.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

namespace {

LauncherDockIconResolver& activationResolver() {
    return *LauncherDockIconResolver::instance(LauncherDockIconResolver::Client::dockActivation);
}

} // namespace

LauncherPanelController& DockLauncherActivationEnvironment::launcherPanel() {
    return LauncherPanelController::shared();
}

bool DockLauncherActivationEnvironment::isDockReopenAllowed() const {
    return isDockReopenArmed() && !isDemoModeEnabled();
}

bool DockLauncherActivationEnvironment::isDockReopenArmed() const {
    return TarvelloRunModeCoordinator::shared().isDockReopenArmed();
}

bool DockLauncherActivationEnvironment::isDisplayTopologySettling() const {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

std::optional<std::uint32_t> DockLauncherActivationEnvironment::focusedWindowDisplayID() const {
    return KeyboardLayerServices::current().workspace->focusedWindowDisplayID();
}

platform::ScreenPoint DockLauncherActivationEnvironment::mouseLocation() const {
    return platform::EventMonitors::current().mouseLocation();
}

void DockLauncherActivationEnvironment::resolveDockPanel(
    std::optional<platform::ScreenPoint> location, std::optional<std::uint32_t> displayID,
    LauncherDockIconResolver::PanelCompletion completion) {
    activationResolver().resolveDockPanelResolution(location, displayID, std::move(completion));
}

void DockLauncherActivationEnvironment::resolveDockIcon(
    std::optional<std::uint32_t> displayID, platform::ScreenPoint location,
    LauncherDockIconResolver::IconCompletion completion) {
    activationResolver().resolveDockIcon(displayID, location, std::move(completion));
}

void DockLauncherActivationEnvironment::invalidateDockLookups() {
    activationResolver().invalidate();
}

} // namespace tarvello
