#include "platform/core/DispatchQueue.h"
#include "platform/sim/SimulatedDesktop.h"

#include <stdexcept>

namespace tarvello::platform {

const DispatchQueue& simulatedObservationQueue() {
    static const DispatchQueue queue("co.morvane.Tarvello.simulated-process-observation");
    return queue;
}

namespace {

std::invalid_argument noProcess(int processIdentifier) {
    return std::invalid_argument("no process " + std::to_string(processIdentifier));
}

std::invalid_argument noWindow(std::uint32_t number) {
    return std::invalid_argument("no window " + std::to_string(number));
}

} // namespace

void SimulatedDesktop::finishLaunching(int processIdentifier) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        auto* application = world_->applicationLocked(processIdentifier);
        if (!application) {
            throw noProcess(processIdentifier);
        }
        if (application->running->isFinishedLaunching()) {
            return;
        }
        application->running->update(
            [](RunningApplicationState& state) { state.isFinishedLaunching = true; });
        effects.workspaceNotifications.emplace_back(WorkspaceNotifications::didLaunchApplication,
                                                    application->running);
    }
    world_->flush(std::move(effects));
}

void SimulatedDesktop::setActivationPolicy(int processIdentifier, ActivationPolicy policy) {
    RunningApplicationPtr running;
    ActivationPolicy previous;
    {
        std::lock_guard lock(world_->mutex);
        auto* application = world_->applicationLocked(processIdentifier);
        if (!application) {
            throw noProcess(processIdentifier);
        }
        running = application->running;
        previous = running->activationPolicy();
        running->update([&](RunningApplicationState& state) { state.activationPolicy = policy; });
    }
    simulatedObservationQueue().async(
        [running, previous, policy] { running->reportActivationPolicyChange(previous, policy); });
}

void SimulatedDesktop::setWindowListedByAccessibility(std::uint32_t number, bool listed) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    window->listedByAccessibility = listed;
}

void SimulatedDesktop::setWindowListedByWindowServer(std::uint32_t number, bool listed) {
    std::lock_guard lock(world_->mutex);
    auto* window = world_->windowLocked(number);
    if (!window) {
        throw noWindow(number);
    }
    window->listedByWindowServer = listed;
}

} // namespace tarvello::platform
