#include "platform/sim/SimulatedWorkspace.h"

#include "platform/core/Clock.h"

#include <csignal>

namespace tarvello::platform {

namespace {

constexpr const char* dockBundleIdentifier = "com.apple.dock";

} // namespace

std::vector<RunningApplicationPtr> SimulatedWorkspace::runningApplications() {
    return *world_->runningInLaunchOrder();
}

RunningApplicationPtr SimulatedWorkspace::frontmostApplication() {
    // Without the world's lock: background reads of thousands of windows keep it busy.
    auto pid = world_->frontmostProcess.load();
    return pid == 0 ? nullptr : runningApplication(pid);
}

RunningApplicationPtr SimulatedWorkspace::runningApplication(int processIdentifier) {
    // Held while it is read: a launch or an end on another thread publishes a new list.
    auto published = world_->runningInLaunchOrder();
    for (const auto& running : *published) {
        if (running->processIdentifier() == processIdentifier) {
            return running;
        }
    }
    return nullptr;
}

bool SimulatedWorkspace::activateApplication(int processIdentifier,
                                             ApplicationActivationOptions options) {
    std::optional<double> delay;
    {
        std::lock_guard lock(world_->mutex);
        world_->applicationActivationCalls.push_back({processIdentifier, options});
        auto* application = world_->applicationLocked(processIdentifier);
        if (!application || application->refusesActivation) {
            return false;
        }
        delay = application->activationDelay;
    }
    if (!delay) {
        return true;
    }
    // The application comes forward on its own time, never within the caller's turn.
    std::weak_ptr<SimulatedWorld> weak = world_;
    MainQueue::asyncAfter(*delay, [weak, processIdentifier] {
        auto world = weak.lock();
        if (!world) {
            return;
        }
        SimulatedEffects effects;
        {
            std::lock_guard lock(world->mutex);
            if (!world->applicationLocked(processIdentifier)) {
                return;
            }
            world->activateLocked(processIdentifier, effects);
        }
        world->flush(std::move(effects));
    });
    return true;
}

std::optional<int> SimulatedWorkspace::processIdentifierForProcessSerialNumber(std::uint32_t high,
                                                                               std::uint32_t low) {
    std::lock_guard lock(world_->mutex);
    auto* application = world_->applicationForSerialNumberLocked({high, low});
    if (!application) {
        return std::nullopt;
    }
    return application->running->processIdentifier();
}

bool SimulatedWorkspace::sendSignal(int processIdentifier, int signal) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        world_->sentSignals.push_back({processIdentifier, signal});
        auto* application = world_->applicationLocked(processIdentifier);
        if (!application) {
            return false;
        }
        if (signal == SIGTERM || signal == SIGKILL) {
            auto relaunch = application->relaunchSetup;
            relaunch.launchDate = Clock::current().now();
            // A restarted Dock shows the tiles it had, under new elements.
            relaunch.elements = world_->elementSetupsLocked(application->node);
            bool isDock = application->running->bundleIdentifier() == dockBundleIdentifier;
            world_->terminateLocked(processIdentifier, effects);
            if (isDock && world_->dock.relaunchesOnTermination) {
                world_->launchLocked(relaunch, effects);
            }
        }
    }
    world_->flush(std::move(effects));
    return true;
}

bool SimulatedWorkspace::activateApplication(const RunningApplication& application) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        const int process = application.processIdentifier();
        world_->activationRequests.push_back(process);
        auto* running = world_->applicationLocked(process);
        if (!running || running->running.get() != &application || running->refusesActivation) {
            return false;
        }
        world_->activateLocked(process, effects);
    }
    world_->flush(std::move(effects));
    return true;
}

bool SimulatedWorkspace::hideApplication(int processIdentifier) {
    return setHidden(processIdentifier, true);
}

bool SimulatedWorkspace::unhideApplication(int processIdentifier) {
    return setHidden(processIdentifier, false);
}

bool SimulatedWorkspace::setHidden(int processIdentifier, bool hidden) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        if (!world_->applicationLocked(processIdentifier)) {
            return false;
        }
        world_->setHiddenLocked(processIdentifier, hidden, effects);
    }
    world_->flush(std::move(effects));
    return true;
}

bool SimulatedWorkspace::terminateApplication(int processIdentifier) {
    SimulatedEffects effects;
    {
        std::lock_guard lock(world_->mutex);
        auto* application = world_->applicationLocked(processIdentifier);
        if (!application || application->refusesTermination) {
            return false;
        }
        world_->terminateLocked(processIdentifier, effects);
    }
    world_->flush(std::move(effects));
    return true;
}

std::vector<int> SimulatedWorkspace::activationRequests() const {
    std::lock_guard lock(world_->mutex);
    return world_->activationRequests;
}

} // namespace tarvello::platform
