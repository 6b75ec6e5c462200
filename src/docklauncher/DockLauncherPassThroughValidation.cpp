#include "docklauncher/DockLauncherPassThroughValidation.h"

#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "keyboard/KeyboardLayerServices.h"
#include "launcher/panel/LauncherDockIconResolver.h"
#include "platform/core/DispatchQueue.h"

namespace tarvello {

void validateDockPassThroughClose(const DockLauncherPassThroughCloseValidationRequest& request) {
    LauncherDockIconResolver::validateDockPassThrough(
        request.dockProcessIdentifier, request.proofDeadlineUptimeNanoseconds, request.downLocation,
        [request](std::optional<platform::DesktopRect> frame, std::uint64_t completedAt) {
            dispatchPassThroughCloseValidation(frame, completedAt, request);
        });
}

void dispatchPassThroughCloseValidation(
    std::optional<platform::DesktopRect> exactDockItemFrame,
    std::uint64_t completedAtUptimeNanoseconds,
    const DockLauncherPassThroughCloseValidationRequest& request) {
    auto token =
        DockLauncherClickInterceptRegistry::shared().completePassThroughVisibleCloseValidation(
            request, exactDockItemFrame, completedAtUptimeNanoseconds);
    DockLauncherResolvedDockEvent event;
    if (token) {
        event.kind = DockLauncherResolvedDockEvent::Kind::validatedPassThroughClose;
        event.validatedClose = token;
    }
    platform::MainQueue::async([event] {
        KeyboardLayerServices::current().dockInterceptor->handleResolvedDockEvent(event);
    });
}

} // namespace tarvello
