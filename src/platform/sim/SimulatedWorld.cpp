#include "platform/sim/SimulatedWorld.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedObserver.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>

namespace tarvello::platform {

namespace {

constexpr int maximumAncestorWalk = 1000;

std::string makeUUID(const char* kind, std::uint64_t value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s-0000-4000-8000-%012llX", kind,
                  static_cast<unsigned long long>(value));
    return text;
}

// A frame moved from one display to another: the same offset from the top left corner, then
// pushed back inside the new display as far as its size allows.
DesktopRect placedOn(const DesktopRect& frame, const DesktopRect& from, const DesktopRect& to) {
    auto x = to.x + (frame.x - from.x);
    auto y = to.y + (frame.y - from.y);
    x = std::max(to.x, std::min(x, to.maxX() - frame.width));
    y = std::max(to.y, std::min(y, to.maxY() - frame.height));
    return DesktopRect{x, y, frame.width, frame.height};
}

} // namespace

SimulatedWorld::Node* SimulatedWorld::nodeLocked(std::uint64_t token) {
    auto it = nodes.find(token);
    return it == nodes.end() ? nullptr : &it->second;
}

SimulatedWorld::Application* SimulatedWorld::applicationLocked(int processIdentifier) {
    auto it = applications.find(processIdentifier);
    return it == applications.end() ? nullptr : &it->second;
}

SimulatedWorld::Application*
SimulatedWorld::applicationForConnectionLocked(ConnectionID connection) {
    for (auto& [pid, application] : applications) {
        if (application.connection == connection) {
            return &application;
        }
    }
    return nullptr;
}

SimulatedWorld::Application*
SimulatedWorld::applicationForSerialNumberLocked(const ProcessSerialNumber& serialNumber) {
    for (auto& [pid, application] : applications) {
        if (application.serialNumber == serialNumber) {
            return &application;
        }
    }
    return nullptr;
}

SimulatedWorld::Window* SimulatedWorld::windowLocked(std::uint32_t number) {
    auto it = windows.find(number);
    return it == windows.end() ? nullptr : &it->second;
}

SimulatedWorld::Display* SimulatedWorld::displayLocked(std::uint32_t id) {
    auto it = std::find_if(displays.begin(), displays.end(),
                           [&](const Display& display) { return display.setup.id == id; });
    return it == displays.end() ? nullptr : &*it;
}

AXElement SimulatedWorld::elementLocked(std::uint64_t token) const {
    auto it = nodes.find(token);
    if (it == nodes.end()) {
        return {};
    }
    return AXElement(it->second.processIdentifier, token);
}

std::optional<std::uint32_t> SimulatedWorld::enclosingWindowLocked(std::uint64_t token) {
    auto* node = nodeLocked(token);
    for (int step = 0; node && step < maximumAncestorWalk; ++step) {
        if (node->kind == NodeKind::window) {
            return node->windowNumber;
        }
        node = node->parent ? nodeLocked(node->parent) : nullptr;
    }
    return std::nullopt;
}

bool SimulatedWorld::isCurrentSpaceLocked(std::uint64_t space) const {
    return std::any_of(displays.begin(), displays.end(),
                       [&](const Display& display) { return display.currentSpace == space; });
}

bool SimulatedWorld::isOnScreenLocked(const Window& window) const {
    auto application = applications.find(window.processIdentifier);
    if (application == applications.end() || application->second.running->isHidden() ||
        window.minimized || !window.listedByWindowServer || displays.empty()) {
        return false;
    }
    if (window.onAllSpaces) {
        return true;
    }
    return std::any_of(window.spaces.begin(), window.spaces.end(),
                       [&](std::uint64_t space) { return isCurrentSpaceLocked(space); });
}

bool SimulatedWorld::isOnShownSpaceLocked(const Window& window) const {
    return window.onAllSpaces || window.spaces.empty() ||
           std::any_of(window.spaces.begin(), window.spaces.end(),
                       [&](std::uint64_t space) { return isCurrentSpaceLocked(space); });
}

std::optional<std::int32_t> SimulatedWorld::consumeInjectionLocked(std::uint64_t token,
                                                                   SimulatedCall call,
                                                                   const std::string& name) {
    auto it = injections.find({token, call, name});
    if (it == injections.end()) {
        return std::nullopt;
    }
    auto code = it->second.code;
    if (it->second.remaining && --*it->second.remaining <= 0) {
        injections.erase(it);
    }
    return code;
}

// Front to back. windowOrder is changed in place by several hands: a remembered position that
// no longer holds its window sends the positions to be taken again.
std::vector<std::uint32_t> SimulatedWorld::applicationWindowsLocked(int processIdentifier) const {
    auto found = windowsByProcess_.find(processIdentifier);
    if (found == windowsByProcess_.end()) {
        return {};
    }
    std::vector<std::uint32_t> result(found->second.begin(), found->second.end());
    auto holds = [&](std::uint32_t number) {
        auto position = orderPositions_.find(number);
        return position != orderPositions_.end() && position->second < windowOrder.size() &&
               windowOrder[position->second] == number;
    };
    if (!std::all_of(result.begin(), result.end(), holds)) {
        orderPositions_.clear();
        for (std::size_t index = 0; index < windowOrder.size(); ++index) {
            orderPositions_.emplace(windowOrder[index], index);
        }
    }
    std::erase_if(result, [&](std::uint32_t number) { return !holds(number); });
    std::sort(result.begin(), result.end(), [&](std::uint32_t left, std::uint32_t right) {
        return orderPositions_.at(left) < orderPositions_.at(right);
    });
    return result;
}

void SimulatedWorld::recordCallLocked(AXCallRecord call) {
    ++(call.onMainThread ? callsOnMainThread : callsOffMainThread);
    ++callsByThread[std::this_thread::get_id()];
    calls.push_back(std::move(call));
    if (calls.size() > keptCallRecords) {
        calls.pop_front();
    }
}

std::uint64_t SimulatedWorld::makeNodeLocked(Node node) {
    node.token = nextToken_++;
    auto token = node.token;
    nodes.emplace(token, std::move(node));
    return token;
}

std::uint64_t SimulatedWorld::makeElementTreeLocked(int processIdentifier, std::uint64_t parent,
                                                    const ElementSetup& setup) {
    processIdentifier = setup.processIdentifier.value_or(processIdentifier);
    Node node;
    node.processIdentifier = processIdentifier;
    node.kind = NodeKind::element;
    node.parent = parent;
    node.role = setup.role;
    node.subrole = setup.subrole;
    node.title = setup.title;
    node.identifier = setup.identifier;
    node.roleDescription = setup.roleDescription;
    node.frame = setup.frame;
    node.latency = setup.accessibilityLatency;
    node.attributes.insert(setup.attributes.begin(), setup.attributes.end());
    node.actions.insert(setup.actions.begin(), setup.actions.end());
    auto token = makeNodeLocked(std::move(node));
    nodes.at(parent).children.push_back(token);
    for (const auto& [attribute, code] : setup.attributeErrors) {
        injections[{token, SimulatedCall::read, attribute}] = {axErrorCode(code), std::nullopt};
    }
    bool attachesMenu = setup.menuAsAttribute;
    for (const auto& child : setup.children) {
        auto made = makeElementTreeLocked(processIdentifier, token, child);
        if (attachesMenu && child.role == AXRole::menu) {
            attachesMenu = false;
            auto& owner = nodes.at(token);
            std::erase(owner.children, made);
            owner.detachedChildren.push_back(made);
            owner.attributes["AXMenu"] = elementLocked(made);
        }
    }
    return token;
}

std::vector<ElementSetup> SimulatedWorld::elementSetupsLocked(std::uint64_t parent) {
    std::vector<ElementSetup> setups;
    auto* owner = nodeLocked(parent);
    if (!owner) {
        return setups;
    }
    for (auto child : owner->children) {
        const auto* node = nodeLocked(child);
        if (!node || node->kind != NodeKind::element) {
            continue;
        }
        ElementSetup setup{.role = node->role,
                           .subrole = node->subrole,
                           .title = node->title,
                           .identifier = node->identifier,
                           .roleDescription = node->roleDescription,
                           .frame = node->frame,
                           .attributes = {node->attributes.begin(), node->attributes.end()},
                           .actions = {node->actions.begin(), node->actions.end()},
                           .children = elementSetupsLocked(child),
                           .accessibilityLatency = node->latency};
        setups.push_back(std::move(setup));
    }
    return setups;
}

void SimulatedWorld::replaceMenuBarLocked(Application& application,
                                          const std::vector<ElementSetup>& items) {
    if (application.menuBar) {
        SimulatedEffects ignored;
        destroyNodeLocked(application.menuBar, ignored);
        application.menuBar = 0;
    }
    if (!items.empty()) {
        ElementSetup menuBar{.role = AXRole::menuBar, .children = items};
        application.menuBar = makeElementTreeLocked(application.running->processIdentifier(),
                                                    application.node, menuBar);
    }
}

std::uint64_t SimulatedWorld::menuBarForReadLocked(Application& application) {
    if (!application.scriptedMenuBars.empty()) {
        auto next = std::move(application.scriptedMenuBars.front());
        if (application.scriptedMenuBars.size() > 1) {
            application.scriptedMenuBars.pop_front();
        } else {
            application.scriptedMenuBars.front() = next;
        }
        replaceMenuBarLocked(application, next);
    }
    return application.menuBar;
}

void SimulatedWorld::forgetNodeLocked(std::uint64_t token) {
    auto* node = nodeLocked(token);
    if (!node) {
        return;
    }
    if (auto* parent = nodeLocked(node->parent)) {
        std::erase(parent->children, token);
    }
    std::erase_if(injections, [&](const auto& entry) { return std::get<0>(entry.first) == token; });
    windowNumberAnswers.erase(token);
    nodes.erase(token);
}

void SimulatedWorld::destroyNodeLocked(std::uint64_t token, SimulatedEffects& effects) {
    auto* node = nodeLocked(token);
    if (!node) {
        return;
    }
    for (auto child : std::vector<std::uint64_t>(node->children)) {
        destroyNodeLocked(child, effects);
    }
    for (auto detached : std::vector<std::uint64_t>(nodeLocked(token)->detachedChildren)) {
        destroyNodeLocked(detached, effects);
    }
    // Delivered while the element still has its ancestors, so observers of the application see it.
    notifyLocked(token, AXNotification::uiElementDestroyed, effects);
    forgetNodeLocked(token);
}

void SimulatedWorld::notifyLocked(std::uint64_t token, const std::string& notification,
                                  SimulatedEffects& effects) {
    SimulatedObserver::collectDeliveries(*this, token, notification, effects);
}

void SimulatedWorld::workspaceNotificationLocked(const char* name, const Application& application,
                                                 SimulatedEffects& effects) {
    effects.workspaceNotifications.emplace_back(name, application.running);
}

std::optional<std::uint32_t> SimulatedWorld::frontmostWindowLocked(int processIdentifier) const {
    for (auto number : windowOrder) {
        const auto& window = windows.at(number);
        if (window.processIdentifier == processIdentifier && window.node && !window.minimized) {
            return number;
        }
    }
    return std::nullopt;
}

void SimulatedWorld::bringToFrontLocked(std::uint32_t number) {
    std::erase(windowOrder, number);
    windowOrder.insert(windowOrder.begin(), number);
}

const SimulatedWorld::Display* SimulatedWorld::displayUnderLocked(const DesktopRect& bounds) const {
    for (const auto& display : displays) {
        if (display.setup.bounds.contains(bounds.center())) {
            return &display;
        }
    }
    return displays.empty() ? nullptr : &displays.front();
}

std::uint64_t SimulatedWorld::spaceUnderLocked(const DesktopRect& bounds) const {
    const auto* display = displayUnderLocked(bounds);
    return display ? display->currentSpace : 0;
}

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
    workspaceNotificationLocked(WorkspaceNotifications::didTerminateApplication, *application,
                                effects);
    applications.erase(processIdentifier);
    std::erase(launchOrder, processIdentifier);
    effects.runningApplicationsChanged = true;
}

std::uint32_t SimulatedWorld::openWindowLocked(int processIdentifier, const WindowSetup& setup,
                                               SimulatedEffects& effects) {
    auto* application = applicationLocked(processIdentifier);
    if (!application) {
        throw std::invalid_argument("no process " + std::to_string(processIdentifier));
    }
    if (setup.number && windows.count(setup.number)) {
        throw SimulatedSetupError("number",
                                  "window " + std::to_string(setup.number) + " already exists");
    }
    checkSpacesLocked(setup.spaces, "spaces");
    auto number = setup.number ? setup.number : freeWindowNumberLocked();
    nextWindowNumber_ = std::max(nextWindowNumber_, std::uint64_t{number} + 1);

    Window window;
    window.number = number;
    window.processIdentifier = processIdentifier;
    window.layer = setup.layer;
    window.bounds = setup.frame;
    window.title = setup.title;
    window.spaces = setup.spaces;
    window.onAllSpaces = setup.onAllSpaces;
    window.minimized = setup.minimized;
    window.parentWindow = setup.parentWindow;
    window.minimumHeight = setup.minimumHeight;
    window.minimumWidth = setup.minimumWidth;
    window.resizes = setup.resizes;
    window.hasCloseButton = setup.hasCloseButton;
    window.hasZoomButton = setup.hasZoomButton;
    window.listedByAccessibility = setup.listedByAccessibility;
    if (window.spaces.empty() && !window.onAllSpaces) {
        if (auto space = spaceUnderLocked(setup.frame)) {
            window.spaces = {space};
        }
    }
    if (setup.accessible) {
        Node node;
        node.processIdentifier = processIdentifier;
        node.kind = NodeKind::window;
        node.windowNumber = number;
        node.parent = application->node;
        node.role = AXRole::window;
        node.subrole = setup.subrole;
        node.identifier = setup.identifier;
        node.roleDescription = setup.roleDescription;
        node.attributes.insert(setup.attributes.begin(), setup.attributes.end());
        window.node = makeNodeLocked(std::move(node));
        for (const auto& [attribute, code] : setup.attributeErrors) {
            injections[{window.node, SimulatedCall::read, attribute}] = {axErrorCode(code),
                                                                         std::nullopt};
        }
        for (const auto& child : setup.children) {
            makeElementTreeLocked(processIdentifier, window.node, child);
        }
    }
    windows.emplace(number, window);
    windowsByProcess_[processIdentifier].insert(number);
    windowOrder.insert(windowOrder.begin(), number);
    if (window.node) {
        notifyLocked(window.node, AXNotification::windowCreated, effects);
    }
    return number;
}

void SimulatedWorld::closeWindowLocked(std::uint32_t number, SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    auto pid = window->processIdentifier;
    if (window->node) {
        destroyNodeLocked(window->node, effects);
    }
    windows.erase(number);
    std::erase(windowOrder, number);
    if (auto found = windowsByProcess_.find(pid); found != windowsByProcess_.end()) {
        found->second.erase(number);
    }
    if (auto* application = applicationLocked(pid)) {
        auto next = frontmostWindowLocked(pid);
        auto focused = application->focusedWindow == number ? next : application->focusedWindow;
        auto main = application->mainWindow == number ? next : application->mainWindow;
        setFocusedWindowLocked(*application, focused, main, effects);
    }
}

void SimulatedWorld::moveWindowLocked(std::uint32_t number, const DesktopRect& bounds,
                                      SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    auto previous = window->bounds;
    window->bounds = bounds;
    auto previousSpace = spaceUnderLocked(previous);
    auto space = spaceUnderLocked(bounds);
    // A window dragged onto another display joins that display's current Space.
    if (!window->onAllSpaces && space && space != previousSpace) {
        window->spaces = {space};
    }
    if (!window->node) {
        return;
    }
    if (previous.origin() != bounds.origin()) {
        notifyLocked(window->node, AXNotification::windowMoved, effects);
    }
    if (previous.size() != bounds.size()) {
        notifyLocked(window->node, AXNotification::windowResized, effects);
    }
}

void SimulatedWorld::retitleWindowLocked(std::uint32_t number, std::optional<std::string> title,
                                         SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    window->title = std::move(title);
    if (window->node) {
        notifyLocked(window->node, AXNotification::titleChanged, effects);
    }
}

void SimulatedWorld::setMinimizedLocked(std::uint32_t number, bool minimized,
                                        SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    if (window->minimized == minimized) {
        return;
    }
    window->minimized = minimized;
    auto pid = window->processIdentifier;
    if (window->node) {
        notifyLocked(window->node,
                     minimized ? AXNotification::windowMiniaturized
                               : AXNotification::windowDeminiaturized,
                     effects);
    }
    auto* application = applicationLocked(pid);
    if (!application) {
        return;
    }
    if (minimized) {
        auto next = frontmostWindowLocked(pid);
        setFocusedWindowLocked(
            *application, application->focusedWindow == number ? next : application->focusedWindow,
            application->mainWindow == number ? next : application->mainWindow, effects);
    } else {
        bringToFrontLocked(number);
        setFocusedWindowLocked(*application, number, number, effects);
    }
}

void SimulatedWorld::raiseWindowLocked(std::uint32_t number, SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        return;
    }
    bringToFrontLocked(number);
    if (auto* application = applicationLocked(window->processIdentifier)) {
        setFocusedWindowLocked(*application, number, number, effects);
    }
}

void SimulatedWorld::focusWindowLocked(std::uint32_t number, SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        throw std::invalid_argument("no window " + std::to_string(number));
    }
    showSpaceOfLocked(*window, effects);
    auto pid = window->processIdentifier;
    if (window->minimized) {
        setMinimizedLocked(number, false, effects);
    }
    activateLocked(pid, effects);
    raiseWindowLocked(number, effects);
}

// Focusing a window on a Space that no display shows switches its display to that Space.
void SimulatedWorld::showSpaceOfLocked(const Window& window, SimulatedEffects& effects) {
    if (isOnShownSpaceLocked(window)) {
        return;
    }
    auto space = window.spaces.front();
    for (const auto& display : displays) {
        if (std::find(display.spaces.begin(), display.spaces.end(), space) !=
            display.spaces.end()) {
            switchSpaceLocked(display.setup.id, space, effects);
            return;
        }
    }
}

void SimulatedWorld::setFocusedWindowLocked(Application& application,
                                            std::optional<std::uint32_t> focused,
                                            std::optional<std::uint32_t> main,
                                            SimulatedEffects& effects) {
    auto tokenFor = [&](std::optional<std::uint32_t> number) {
        auto* window = number ? windowLocked(*number) : nullptr;
        return window && window->node ? window->node : application.node;
    };
    if (application.focusedWindow != focused) {
        application.focusedWindow = focused;
        notifyLocked(tokenFor(focused), AXNotification::focusedWindowChanged, effects);
    }
    if (application.mainWindow != main) {
        application.mainWindow = main;
        notifyLocked(tokenFor(main), AXNotification::mainWindowChanged, effects);
    }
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

void SimulatedWorld::addDisplayLocked(const DisplaySetup& setup, SimulatedEffects& effects) {
    auto setups = setup.spaces;
    if (setups.empty()) {
        std::uint64_t next = spaces.empty() ? 1 : spaces.rbegin()->first + 1;
        setups.push_back(SpaceSetup{next, std::nullopt, SpaceTypes::user});
    }
    checkDisplayLocked(setup, setups);
    Display display;
    display.setup = setup;
    if (!display.setup.uuid) {
        display.setup.uuid = makeUUID("D15A1A7E", setup.id);
    }
    for (const auto& space : setups) {
        spaces[space.id] =
            Space{space.id, space.uuid.value_or(makeUUID("5BACE000", space.id)), space.type};
        display.spaces.push_back(space.id);
    }
    display.currentSpace = setup.currentSpace ? setup.currentSpace : display.spaces.front();
    displays.push_back(std::move(display));
    effects.screenParametersChanged = true;
}

// Checked before anything changes, so a display that does not fit leaves no Space behind.
void SimulatedWorld::checkDisplayLocked(const DisplaySetup& setup,
                                        const std::vector<SpaceSetup>& setups) const {
    if (std::any_of(displays.begin(), displays.end(),
                    [&](const Display& display) { return display.setup.id == setup.id; })) {
        throw SimulatedSetupError("id", "display " + std::to_string(setup.id) + " already exists");
    }
    std::set<std::uint64_t> ids;
    for (std::size_t index = 0; index < setups.size(); ++index) {
        auto id = setups[index].id;
        if (id == 0 || spaces.count(id) || !ids.insert(id).second) {
            throw SimulatedSetupError("spaces[" + std::to_string(index) + "].id",
                                      "Space " + std::to_string(id) + " is zero or already exists");
        }
    }
    if (setup.currentSpace && !ids.count(setup.currentSpace)) {
        throw SimulatedSetupError("currentSpace", "the current Space " +
                                                      std::to_string(setup.currentSpace) +
                                                      " of display " + std::to_string(setup.id) +
                                                      " is not one of its Spaces");
    }
}

void SimulatedWorld::removeDisplayLocked(std::uint32_t id, SimulatedEffects& effects) {
    auto* display = displayLocked(id);
    if (!display) {
        throw std::invalid_argument("no display " + std::to_string(id));
    }
    auto removedBounds = display->setup.bounds;
    auto removed = display->spaces;
    std::erase_if(displays, [&](const Display& other) { return other.setup.id == id; });
    for (auto space : removed) {
        spaces.erase(space);
    }
    // The system moves the windows of a removed display onto the first remaining one, at the
    // same place relative to its top left corner, kept inside it.
    std::vector<std::uint32_t> moved;
    for (auto& [number, window] : windows) {
        bool hadSpaces = !window.spaces.empty();
        std::erase_if(window.spaces, [&](std::uint64_t space) { return !spaces.count(space); });
        if (displays.empty()) {
            continue;
        }
        if (hadSpaces && window.spaces.empty()) {
            window.spaces = {displays.front().currentSpace};
        }
        if (removedBounds.contains(window.bounds.center())) {
            moved.push_back(number);
        }
    }
    for (auto number : moved) {
        const auto& bounds = windows.at(number).bounds;
        moveWindowLocked(number, placedOn(bounds, removedBounds, displays.front().setup.bounds),
                         effects);
    }
    effects.screenParametersChanged = true;
}

void SimulatedWorld::switchSpaceLocked(std::uint32_t displayID, std::uint64_t space,
                                       SimulatedEffects& effects) {
    auto* display = displayLocked(displayID);
    if (!display) {
        throw std::invalid_argument("no display " + std::to_string(displayID));
    }
    if (std::find(display->spaces.begin(), display->spaces.end(), space) == display->spaces.end()) {
        throw std::invalid_argument("Space " + std::to_string(space) + " is not on display " +
                                    std::to_string(displayID));
    }
    if (display->currentSpace == space) {
        return;
    }
    display->currentSpace = space;
    effects.workspaceNotifications.emplace_back(WorkspaceNotifications::activeSpaceDidChange,
                                                nullptr);
}

void SimulatedWorld::flush(SimulatedEffects effects) {
    for (auto& delivery : effects.deliveries) {
        MainQueue::async([delivery] {
            if (auto observer = delivery.observer.lock()) {
                observer->deliver(delivery.registeredElement, delivery.element,
                                  delivery.notification, delivery.refcon);
            }
        });
    }
    // Only a list someone observes is reported, so other tests' queues stay as they were.
    if (effects.runningApplicationsChanged &&
        runningApplicationListCenter.observerCount(runningApplicationListDidChange) > 0) {
        simulatedObservationQueue().async([world = weak_from_this()] {
            if (auto self = world.lock()) {
                self->runningApplicationListCenter.post(runningApplicationListDidChange);
            }
        });
    }
    if (effects.workspaceNotifications.empty() && !effects.screenParametersChanged) {
        return;
    }
    // Like the real services, these reach observers on the main thread: at once when the change
    // was made there, else on the next turn of the main queue.
    auto post = [world = weak_from_this(), effects = std::move(effects)] {
        auto self = world.lock();
        if (!self) {
            return;
        }
        for (const auto& [name, application] : effects.workspaceNotifications) {
            NotificationUserInfo userInfo;
            if (application) {
                userInfo[WorkspaceNotifications::applicationKey] = application;
            }
            self->workspaceCenter.post(name, self->workspaceObject, std::move(userInfo));
        }
        if (effects.screenParametersChanged) {
            NotificationCenter::defaultCenter().post(screenParametersDidChangeNotification);
        }
    };
    if (MainQueue::isMainThread()) {
        post();
    } else {
        MainQueue::async(std::move(post));
    }
}

} // namespace tarvello::platform
