#include "docklauncher/DockLauncherShellBridge.h"

#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherExternalFocusTracker.h"

namespace tarvello {

using Owner = DockLauncherAutomaticScrollBoundaryOwner;

bool DockLauncherShellBridge::isResolutionPending() const {
    return false;
}

void DockLauncherShellBridge::cancelPendingResolution() {}

bool DockLauncherShellBridge::settleEarlyFocusHandOff() {
    return false;
}

void DockLauncherShellBridge::handleDockActivation(bool, bool) {}

void DockLauncherShellBridge::startClickInterceptor() {}

void DockLauncherShellBridge::stopClickInterceptor() {}

void DockLauncherShellBridge::startExternalFocusTracker() {
    DockLauncherExternalFocusTracker::shared()->start();
}

void DockLauncherShellBridge::stopExternalFocusTracker() {
    DockLauncherExternalFocusTracker::shared()->stop();
}

bool DockLauncherShellBridge::insertDockMenuScrollBoundaryOwner() {
    return DockLauncherAutomaticScrollBoundaryRegistry::shared().insert(Owner::dockMenuInteraction);
}

bool DockLauncherShellBridge::removeDockMenuScrollBoundaryOwner() {
    return DockLauncherAutomaticScrollBoundaryRegistry::shared().remove(Owner::dockMenuInteraction);
}

} // namespace tarvello
