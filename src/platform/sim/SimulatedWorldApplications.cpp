#include "platform/sim/SimulatedWorld.h"

#include "platform/core/Clock.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tarvello::platform {

// Checked before anything changes, so a launch that does not fit leaves the world as it was.
void SimulatedWorld::checkLaunchLocked(const ApplicationSetup& setup) const {
    if (setup.processIdentifier > 0 && applications.count(setup.processIdentifier)) {
        throw SimulatedSetupError("pid", "process " + std::to_string(setup.processIdentifier) +
                                             " is already running");
    }
    std::set<std::uint32_t> numbers;
    for (std::size_t index = 0; index < setup.windows.size(); ++index) {
        const auto& window = setup.windows[index];
        auto place = "windows[" + std::to_string(index) + "]";
        if (window.number &&
            (windows.count(window.number) || !numbers.insert(window.number).second)) {
            throw SimulatedSetupError(place + ".number", "window " + std::to_string(window.number) +
                                                             " already exists");
        }
        checkSpacesLocked(window.spaces, place + ".spaces");
    }
    for (auto [key, number] :
         {std::pair{"focusedWindow", setup.focusedWindow}, {"mainWindow", setup.mainWindow}}) {
        if (number && !numbers.count(*number)) {
            throw SimulatedSetupError(key, "window " + std::to_string(*number) +
                                               " is not one of the application's windows");
        }
    }
}

void SimulatedWorld::checkSpacesLocked(const std::vector<std::uint64_t>& list,
                                       const std::string& place) const {
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (!spaces.count(list[index])) {
            throw SimulatedSetupError(place + "[" + std::to_string(index) + "]",
                                      "no Space " + std::to_string(list[index]));
        }
    }
}

// Counted in a wider type, so a process identifier or window number at the top of its range
// never wraps the next one; past the top, the lowest free one is taken.
int SimulatedWorld::freeProcessIdentifierLocked() {
    auto isFree = [&](std::int64_t candidate) {
        return !applications.count(static_cast<int>(candidate)) &&
               !reservedProcessIdentifiers.count(static_cast<int>(candidate));
    };
    constexpr std::int64_t largest = std::numeric_limits<int>::max();
    for (auto candidate = nextProcessIdentifier_; candidate <= largest; ++candidate) {
        if (isFree(candidate)) {
            return static_cast<int>(candidate);
        }
    }
    for (std::int64_t candidate = firstProcessIdentifier; candidate <= largest; ++candidate) {
        if (isFree(candidate)) {
            return static_cast<int>(candidate);
        }
    }
    throw std::invalid_argument("no free process identifier");
}

std::uint32_t SimulatedWorld::freeWindowNumberLocked() {
    auto isFree = [&](std::uint64_t candidate) {
        return !windows.count(static_cast<std::uint32_t>(candidate)) &&
               !reservedWindowNumbers.count(static_cast<std::uint32_t>(candidate));
    };
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    for (auto candidate = nextWindowNumber_; candidate <= largest; ++candidate) {
        if (isFree(candidate)) {
            return static_cast<std::uint32_t>(candidate);
        }
    }
    for (std::uint64_t candidate = 1; candidate <= largest; ++candidate) {
        if (isFree(candidate)) {
            return static_cast<std::uint32_t>(candidate);
        }
    }
    throw std::invalid_argument("no free window number");
}

int SimulatedWorld::launchLocked(ApplicationSetup setup, SimulatedEffects& effects) {
    checkLaunchLocked(setup);
    int pid = setup.processIdentifier > 0 ? setup.processIdentifier : freeProcessIdentifierLocked();
    nextProcessIdentifier_ = std::max(nextProcessIdentifier_, std::int64_t{pid} + 1);

    RunningApplicationState state;
    state.processIdentifier = pid;
    state.bundleIdentifier = setup.bundleIdentifier;
    state.bundlePath = setup.bundlePath;
    state.executablePath = setup.executablePath;
    state.localizedName = setup.localizedName;
    state.launchDate = setup.launchDate;
    state.activationPolicy = setup.activationPolicy;
    state.isHidden = setup.hidden;
    state.isFinishedLaunching = setup.finishedLaunching;
    state.icon = std::make_shared<const ApplicationIcon>(ApplicationIcon{
        ApplicationIcon::Kind::bundle,
        setup.localizedName.value_or(setup.bundleIdentifier.value_or("")), setup.bundlePath});

    Application application;
    application.running = std::make_shared<RunningApplication>(state);
    application.unresponsive = setup.unresponsive;
    application.latency = setup.accessibilityLatency;
    application.connection = nextConnection_++;
    application.serialNumber = {0, 0x10000u + static_cast<std::uint32_t>(application.connection)};

    Node node;
    node.processIdentifier = pid;
    node.kind = NodeKind::application;
    node.role = AXRole::application;
    application.node = makeNodeLocked(std::move(node));

    // A relaunch is a new process with new windows.
    application.relaunchSetup = setup;
    application.relaunchSetup.processIdentifier = 0;
    for (auto& window : application.relaunchSetup.windows) {
        window.number = 0;
    }
    application.relaunchSetup.focusedWindow.reset();
    application.relaunchSetup.mainWindow.reset();

    application.assistiveSwitches = setup.assistiveSwitches;
    applications.emplace(pid, application);
    launchOrder.push_back(pid);
    publishRunningLocked();
    effects.runningApplicationsChanged = true;
    for (const auto& element : setup.elements) {
        makeElementTreeLocked(pid, application.node, element);
    }
    if (!setup.extrasMenuBarItems.empty()) {
        ElementSetup extras{.role = AXRole::menuBar, .children = setup.extrasMenuBarItems};
        applications.at(pid).extrasMenuBar = makeElementTreeLocked(pid, application.node, extras);
    }
    if (!setup.menuBar.empty()) {
        replaceMenuBarLocked(applications.at(pid), setup.menuBar);
    }
    // The windows open back to front, so the numbers given to later ones are kept free for them.
    std::vector<std::uint32_t> reserved;
    for (const auto& window : setup.windows) {
        if (window.number && reservedWindowNumbers.insert(window.number).second) {
            reserved.push_back(window.number);
        }
    }
    for (auto it = setup.windows.rbegin(); it != setup.windows.rend(); ++it) {
        openWindowLocked(pid, *it, effects);
    }
    for (auto number : reserved) {
        reservedWindowNumbers.erase(number);
    }
    auto& stored = applications.at(pid);
    auto front = frontmostWindowLocked(pid);
    stored.focusedWindow = setup.focusedWindow ? setup.focusedWindow : front;
    stored.mainWindow = setup.mainWindow ? setup.mainWindow : front;
    if (setup.finishedLaunching) {
        workspaceNotificationLocked(WorkspaceNotifications::didLaunchApplication, stored, effects);
    }
    if (setup.active) {
        activateLocked(pid, effects);
    }
    return pid;
}

void SimulatedWorld::terminateLocked(int processIdentifier, SimulatedEffects& effects) {
    auto* application = applicationLocked(processIdentifier);
    if (!application) {
        throw std::invalid_argument("no process " + std::to_string(processIdentifier));
    }
    for (auto number : applicationWindowsLocked(processIdentifier)) {
        if (auto node = windows.at(number).node) {
            destroyNodeLocked(node, effects);
        }
        windows.erase(number);
        std::erase(windowOrder, number);
    }
    windowsByProcess_.erase(processIdentifier);
    destroyNodeLocked(application->node, effects);
    application->running->update([](RunningApplicationState& state) {
        state.isTerminated = true;
        state.isActive = false;
    });
    int ended = processIdentifier;
    frontmostProcess.compare_exchange_strong(ended, 0);
    workspaceNotificationLocked(WorkspaceNotifications::didTerminateApplication, *application,
                                effects);
    applications.erase(processIdentifier);
    std::erase(launchOrder, processIdentifier);
    publishRunningLocked();
    effects.runningApplicationsChanged = true;
}

void SimulatedWorld::activateLocked(int processIdentifier, SimulatedEffects& effects) {
    auto* application = applicationLocked(processIdentifier);
    if (!application) {
        throw std::invalid_argument("no process " + std::to_string(processIdentifier));
    }
    if (application->running->isHidden()) {
        setHiddenLocked(processIdentifier, false, effects);
    }
    if (application->running->isActive()) {
        return;
    }
    for (auto& [pid, other] : applications) {
        if (pid != processIdentifier && other.running->isActive()) {
            other.running->update([](RunningApplicationState& state) { state.isActive = false; });
            notifyLocked(other.node, AXNotification::applicationDeactivated, effects);
            workspaceNotificationLocked(WorkspaceNotifications::didDeactivateApplication, other,
                                        effects);
        }
    }
    auto now = Clock::current().uptimeNanoseconds();
    application->running->update([now](RunningApplicationState& state) {
        state.isActive = true;
        state.activationTimestamp = now;
    });
    frontmostProcess = processIdentifier;
    notifyLocked(application->node, AXNotification::applicationActivated, effects);
    workspaceNotificationLocked(WorkspaceNotifications::didActivateApplication, *application,
                                effects);
}

void SimulatedWorld::setHiddenLocked(int processIdentifier, bool hidden,
                                     SimulatedEffects& effects) {
    auto* application = applicationLocked(processIdentifier);
    if (!application) {
        throw std::invalid_argument("no process " + std::to_string(processIdentifier));
    }
    if (application->running->isHidden() == hidden) {
        return;
    }
    bool wasActive = application->running->isActive();
    application->running->update([&](RunningApplicationState& state) {
        state.isHidden = hidden;
        state.isActive = hidden ? false : state.isActive;
    });
    if (hidden && wasActive) {
        int hiddenProcess = processIdentifier;
        frontmostProcess.compare_exchange_strong(hiddenProcess, 0);
        notifyLocked(application->node, AXNotification::applicationDeactivated, effects);
        workspaceNotificationLocked(WorkspaceNotifications::didDeactivateApplication, *application,
                                    effects);
    }
    notifyLocked(application->node,
                 hidden ? AXNotification::applicationHidden : AXNotification::applicationShown,
                 effects);
    workspaceNotificationLocked(hidden ? WorkspaceNotifications::didHideApplication
                                       : WorkspaceNotifications::didUnhideApplication,
                                *application, effects);
}

std::shared_ptr<const std::vector<RunningApplicationPtr>>
SimulatedWorld::runningInLaunchOrder() const {
    std::lock_guard lock(runningMutex_);
    return running_;
}

std::optional<std::uint64_t> SimulatedWorld::publishedApplicationNode(int processIdentifier) const {
    std::shared_ptr<const std::unordered_map<int, std::uint64_t>> nodes;
    {
        std::lock_guard lock(runningMutex_);
        nodes = applicationNodes_;
    }
    auto found = nodes->find(processIdentifier);
    return found == nodes->end() ? std::nullopt : std::optional(found->second);
}

void SimulatedWorld::publishRunningLocked() {
    auto running = std::make_shared<std::vector<RunningApplicationPtr>>();
    auto nodes = std::make_shared<std::unordered_map<int, std::uint64_t>>();
    for (auto pid : launchOrder) {
        const auto& application = applications.at(pid);
        running->push_back(application.running);
        nodes->emplace(pid, application.node);
    }
    std::lock_guard lock(runningMutex_);
    running_ = std::move(running);
    applicationNodes_ = std::move(nodes);
}

} // namespace tarvello::platform
