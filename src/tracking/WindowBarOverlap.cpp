#include "tracking/Window.h"
#include "workspace/core/WorkspaceCore.h"

namespace tarvello {

void Window::scheduleBarOverlapCheck(BarOverlapCheckReason reason, double delay) {
    if (WorkspaceCore::shared().isDisplayTopologySettling) {
        return;
    }
    pendingBarOverlapCheck = BarOverlapCheckRequest{reason, delay};
}

void Window::runBarOverlapCheck(BarOverlapCheckReason reason) {
    pendingBarOverlapCheck = BarOverlapCheckRequest{reason, 0};
}

void Window::scheduleInitialBarOverlapChecks() {
    hasScheduledInitialTarvelloCheck = true;
}

} // namespace tarvello
