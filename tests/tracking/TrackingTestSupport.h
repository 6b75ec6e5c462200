#pragma once

#include "platform/desktop/Workspace.h"
#include "tracking/Window.h"
#include "tracking/WindowOwner.h"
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

// An application as the window model sees it, with the state a test sets and a record of what
// the windows asked of it.
class RecordingWindowOwner final : public WindowOwner {
public:
    explicit RecordingWindowOwner(platform::RunningApplicationPtr running)
        : running_(std::move(running)) {}

    // The running application with this process identifier on the installed desktop.
    static std::shared_ptr<RecordingWindowOwner> forProcess(int processIdentifier) {
        auto running = platform::Workspace::current().runningApplication(processIdentifier);
        if (!running) {
            throw std::invalid_argument("no process " + std::to_string(processIdentifier));
        }
        return std::make_shared<RecordingWindowOwner>(std::move(running));
    }

    bool focused = false;
    std::optional<std::uint32_t> focusedID;
    std::optional<std::uint32_t> mainID;
    bool wineWindowOwner = false;
    Windows windows;
    platform::ApplicationIconRef icon;

    int reconcileCount = 0;
    std::vector<std::uint32_t> removedWindowIDs;
    std::vector<platform::AXError> reportedErrors;

    // Puts the window in this application's table and in the shared one.
    void insert(const WindowPtr& window) {
        windows.storage[window->id] = window;
        Windows::shared().storage[window->id] = window;
    }

    const platform::RunningApplication& runningApplication() const override { return *running_; }
    bool isBundlelessWineWindowOwner() const override { return wineWindowOwner; }
    bool isFocused() const override { return focused; }
    std::optional<std::uint32_t> focusedWindowID() const override { return focusedID; }
    std::optional<std::uint32_t> mainWindowID() const override { return mainID; }
    const Windows& windowsStorage() const override { return windows; }
    platform::ApplicationIconRef resolveIcon() const override { return icon; }
    void reconcileFocusedWindow() override { ++reconcileCount; }
    void removeWindow(std::uint32_t windowID) override {
        removedWindowIDs.push_back(windowID);
        windows.remove(windowID);
    }
    void updateUnresponsiveState(platform::AXError error) override {
        reportedErrors.push_back(error);
    }

private:
    platform::RunningApplicationPtr running_;
};

} // namespace tarvello::testing
