#pragma once

#include "platform/desktop/Workspace.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "tracking/Windows.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace tarvello::testing {

// Fresh shared window tables, Spaces and workspace for one test; the previous ones come back at
// the end. Create it after the TestEnvironment.
class ScopedTrackingModel final {
public:
    ScopedTrackingModel()
        : workspace_(std::make_shared<WorkspaceCore>()), spaces_(std::make_shared<Spaces>()),
          windows_(std::make_shared<Windows>()), installedWorkspace_(workspace_),
          installedSpaces_(spaces_), installedWindows_(windows_) {}
    ScopedTrackingModel(const ScopedTrackingModel&) = delete;
    ScopedTrackingModel& operator=(const ScopedTrackingModel&) = delete;

    WorkspaceCore& workspace() { return *workspace_; }
    Spaces& spaces() { return *spaces_; }
    Windows& windows() { return *windows_; }

    // Engages the window-order recovery barrier as a committed display recovery would.
    void engageBarrier() {
        auto& barrier = workspace_->windowOrderRecoveryBarrier;
        barrier.isSuppressingAutomaticMutation = true;
        barrier.hasReceivedEveryStableSnapshot = true;
        barrier.recoveryGeneration += 1;
        barrier.pendingActivityIdentifiers.clear();
    }

private:
    std::shared_ptr<WorkspaceCore> workspace_;
    std::shared_ptr<Spaces> spaces_;
    std::shared_ptr<Windows> windows_;
    platform::ScopedServiceOverride<WorkspaceCore> installedWorkspace_;
    platform::ScopedServiceOverride<Spaces> installedSpaces_;
    platform::ScopedServiceOverride<Windows> installedWindows_;
};

// The model of the desktop's process with this identifier, as the running-application set makes
// it, without starting its refreshes.
inline ApplicationPtr makeApplication(int processIdentifier) {
    auto running = platform::Workspace::current().runningApplication(processIdentifier);
    if (!running) {
        throw std::invalid_argument("no process " + std::to_string(processIdentifier));
    }
    return Application::make(std::move(running));
}

// An application as the running-application set adds it: made, then observed, refreshed and
// bootstrapped.
inline ApplicationPtr addApplication(int processIdentifier) {
    auto application = makeApplication(processIdentifier);
    application->installObserverIfNeeded();
    application->refreshWindows();
    application->scheduleRetryWindowRefresh("bootstrap");
    application->scheduleBootstrapRefresh("bootstrap");
    return application;
}

// Puts the window in its application's table and in the shared one, as a window refresh does.
inline void insertWindow(Application& application, const WindowPtr& window) {
    application.windowsStorage.storage[window->id] = window;
    Windows::shared().storage[window->id] = window;
}

} // namespace tarvello::testing
