#include "platform/sim/SimulatedWorld.h"

#include "platform/desktop/AXNames.h"

#include <algorithm>
#include <stdexcept>

namespace tarvello::platform {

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

} // namespace tarvello::platform
