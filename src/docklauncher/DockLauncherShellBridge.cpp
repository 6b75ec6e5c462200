#include "docklauncher/DockLauncherShellBridge.h"

#include "docklauncher/DockLauncherActivationController.h"
#include "docklauncher/DockLauncherAutomaticScrollBoundaryRegistry.h"
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "docklauncher/DockLauncherExternalFocusTracker.h"

namespace tarvello {

using Owner = DockLauncherAutomaticScrollBoundaryOwner;

namespace {

DockLauncherActivationController& sharedActivation() {
    return *DockLauncherActivationController::shared();
}

} // namespace

bool DockLauncherShellBridge::isResolutionPending() const {
    return sharedActivation().isResolutionPending();
}

void DockLauncherShellBridge::cancelPendingResolution() {
    sharedActivation().cancelPendingResolution();
}

bool DockLauncherShellBridge::settleEarlyFocusHandOff() {
    return sharedActivation().applicationDidResignActive();
}

void DockLauncherShellBridge::handleDockActivation(bool armed, bool isReopenEvent) {
    sharedActivation().handleDockActivation(armed, isReopenEvent);
}

void DockLauncherShellBridge::startClickInterceptor() {
    DockLauncherClickInterceptor::shared()->start();
}

void DockLauncherShellBridge::stopClickInterceptor() {
    DockLauncherClickInterceptor::shared()->stop();
}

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
