#include "platform/sim/SimulatedAttributes.h"

#include "platform/desktop/AXAnswers.h"
#include "platform/desktop/AXNames.h"
namespace tarvello::platform {

namespace {

using Node = SimulatedWorld::Node;

using axanswers::noValue;
using axanswers::unsupported;
using axanswers::value;

AXAttributeResult text(const std::optional<std::string>& string) {
    return string ? value(*string) : noValue();
}

AXAttributeResult windowElement(SimulatedWorld& world, std::optional<std::uint32_t> number) {
    auto* window = number ? world.windowLocked(*number) : nullptr;
    if (!window || !window->node) {
        return noValue();
    }
    return value(world.elementLocked(window->node));
}

AXElementList elements(SimulatedWorld& world, const std::vector<std::uint64_t>& tokens) {
    AXElementList list;
    for (auto token : tokens) {
        list.push_back(world.elementLocked(token));
    }
    return list;
}

std::vector<std::uint64_t> windowTokens(SimulatedWorld& world, int processIdentifier) {
    std::vector<std::uint64_t> tokens;
    for (auto number : world.applicationWindowsLocked(processIdentifier)) {
        const auto& window = world.windows.at(number);
        if (window.node && window.listedByAccessibility && world.isOnShownSpaceLocked(window)) {
            tokens.push_back(window.node);
        }
    }
    return tokens;
}

AXAttributeResult readApplication(SimulatedWorld& world, const Node& node,
                                  std::string_view attribute) {
    auto* application = world.applicationLocked(node.processIdentifier);
    if (!application) {
        return {AXError::invalidElement, std::nullopt};
    }
    auto state = application->running->state();
    if (attribute == AXAttribute::role) {
        return value(node.role);
    }
    if (attribute == AXAttribute::roleDescription) {
        return value("application");
    }
    if (attribute == AXAttribute::title) {
        return text(state.localizedName);
    }
    if (attribute == AXAttribute::windows) {
        return value(elements(world, windowTokens(world, node.processIdentifier)));
    }
    if (attribute == AXAttribute::children) {
        auto tokens = windowTokens(world, node.processIdentifier);
        tokens.insert(tokens.end(), node.children.begin(), node.children.end());
        return value(elements(world, tokens));
    }
    if (attribute == AXAttribute::focusedWindow) {
        return windowElement(world, application->focusedWindow);
    }
    if (attribute == AXAttribute::mainWindow) {
        return windowElement(world, application->mainWindow);
    }
    if (attribute == AXAttribute::focusedUIElement) {
        return application->focusedElement && world.nodeLocked(application->focusedElement)
                   ? value(world.elementLocked(application->focusedElement))
                   : noValue();
    }
    if (attribute == AXAttribute::hidden) {
        return value(state.isHidden);
    }
    if (attribute == AXAttribute::frontmost) {
        return value(state.isActive);
    }
    if (attribute == AXAttribute::menuBar) {
        auto menuBar = world.menuBarForReadLocked(*application);
        return menuBar ? value(world.elementLocked(menuBar)) : noValue();
    }
    if (attribute == AXAttribute::extrasMenuBar) {
        return application->extrasMenuBar ? value(world.elementLocked(application->extrasMenuBar))
                                          : noValue();
    }
    if (attribute == AXAttribute::parent) {
        return noValue();
    }
    if (attribute == AXAttribute::enhancedUserInterface &&
        application->assistiveSwitches.enhancedUserInterface) {
        return value(*application->assistiveSwitches.enhancedUserInterface);
    }
    return unsupported();
}

AXAttributeResult readWindow(SimulatedWorld& world, const Node& node, std::string_view attribute) {
    auto* window = world.windowLocked(node.windowNumber);
    auto* application = world.applicationLocked(node.processIdentifier);
    if (!window || !application) {
        return {AXError::invalidElement, std::nullopt};
    }
    if (attribute == AXAttribute::role) {
        return value(node.role);
    }
    if (attribute == AXAttribute::subrole) {
        return text(node.subrole);
    }
    if (attribute == AXAttribute::roleDescription) {
        return text(node.roleDescription);
    }
    if (attribute == AXAttribute::identifier) {
        return text(node.identifier);
    }
    if (attribute == AXAttribute::title) {
        return text(window->title);
    }
    if (attribute == AXAttribute::position) {
        return value(window->bounds.origin());
    }
    if (attribute == AXAttribute::size) {
        return value(window->bounds.size());
    }
    if (attribute == AXAttribute::minimized) {
        return value(window->minimized);
    }
    if (attribute == AXAttribute::main) {
        return value(application->mainWindow == window->number);
    }
    if (attribute == AXAttribute::focused) {
        return value(application->focusedWindow == window->number &&
                     application->running->isActive());
    }
    if (attribute == AXAttribute::children) {
        return value(elements(world, node.children));
    }
    if (attribute == AXAttribute::closeButton || attribute == AXAttribute::zoomButton) {
        auto button =
            world.windowButtonLocked(window->number, attribute == AXAttribute::closeButton
                                                         ? SimulatedWorld::WindowButton::close
                                                         : SimulatedWorld::WindowButton::zoom);
        return button ? value(world.elementLocked(button)) : noValue();
    }
    if (attribute == AXAttribute::parent) {
        auto* parent = window->parentWindow ? world.windowLocked(*window->parentWindow) : nullptr;
        return value(world.elementLocked(parent && parent->node ? parent->node : node.parent));
    }
    return unsupported();
}

AXAttributeResult readElement(SimulatedWorld& world, const Node& node, std::string_view attribute) {
    if (attribute == AXAttribute::role) {
        return value(node.role);
    }
    if (attribute == AXAttribute::subrole) {
        return text(node.subrole);
    }
    if (attribute == AXAttribute::title) {
        return text(node.title);
    }
    if (attribute == AXAttribute::identifier) {
        return text(node.identifier);
    }
    if (attribute == AXAttribute::roleDescription) {
        return text(node.roleDescription);
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        return windowElement(world, world.enclosingWindowLocked(node.token));
    }
    if (attribute == AXAttribute::position) {
        return node.frame ? value(node.frame->origin()) : noValue();
    }
    if (attribute == AXAttribute::size) {
        return node.frame ? value(node.frame->size()) : noValue();
    }
    if (attribute == AXAttribute::children) {
        return value(elements(world, node.children));
    }
    if (attribute == AXAttribute::parent) {
        return node.parent ? value(world.elementLocked(node.parent)) : noValue();
    }
    return unsupported();
}

} // namespace

AXAttributeResult readSimulatedAttribute(SimulatedWorld& world, const Node& node,
                                         std::string_view attribute) {
    // A secure field never hands out what was typed into it.
    if (attribute == AXAttribute::value && node.subrole == AXSubrole::secureTextField) {
        return noValue();
    }
    if (auto it = node.attributes.find(attribute); it != node.attributes.end()) {
        return value(it->second);
    }
    switch (node.kind) {
    case SimulatedWorld::NodeKind::application:
        return readApplication(world, node, attribute);
    case SimulatedWorld::NodeKind::window:
        return readWindow(world, node, attribute);
    case SimulatedWorld::NodeKind::element:
        return readElement(world, node, attribute);
    }
    return unsupported();
}

} // namespace tarvello::platform
