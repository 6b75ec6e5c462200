#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedWorld.h"

#include <memory>

namespace tarvello::platform {

// A terminate or kill signal ends the process; the Dock then starts again at once with a new
// process identifier unless the test turned that off.
class SimulatedWorkspace final : public Workspace {
public:
    explicit SimulatedWorkspace(std::shared_ptr<SimulatedWorld> world) : world_(std::move(world)) {}

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr frontmostApplication() override;
    RunningApplicationPtr runningApplication(int processIdentifier) override;
    NotificationCenter& notificationCenter() override { return world_->workspaceCenter; }
    ObserverToken observeRunningApplications(std::function<void()> handler) override;
    bool activateApplication(int processIdentifier, ApplicationActivationOptions options) override;
    std::optional<int> processIdentifierForProcessSerialNumber(std::uint32_t high,
                                                               std::uint32_t low) override;
    bool sendSignal(int processIdentifier, int signal) override;
    bool activateApplication(const RunningApplication& application) override;
    bool hideApplication(int processIdentifier) override;
    bool unhideApplication(int processIdentifier) override;
    bool terminateApplication(int processIdentifier) override;
    // The applications brought forward through `activateApplication`, in order.
    std::vector<int> activationRequests() const;
    std::optional<URL> urlForApplication(const std::string& bundleIdentifier) override;
    void openApplication(const URL& location, OpenApplicationCompletion completion) override;

private:
    bool setHidden(int processIdentifier, bool hidden);

    std::shared_ptr<SimulatedWorld> world_;
    DispatchQueue answerQueue_{"co.morvane.Tarvello.simulated-workspace",
                               DispatchQueue::Kind::concurrent};
};

} // namespace tarvello::platform
