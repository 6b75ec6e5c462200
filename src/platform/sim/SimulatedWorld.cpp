#include "platform/sim/SimulatedWorld.h"

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/sim/SimulatedObserver.h"

#include <algorithm>
#include <thread>

namespace tarvello::platform {

namespace {

constexpr int maximumAncestorWalk = 1000;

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
