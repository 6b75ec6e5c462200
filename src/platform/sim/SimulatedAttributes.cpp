#include "platform/sim/SimulatedAttributes.h"

namespace tarvello::platform {

namespace {

using Node = SimulatedWorld::Node;

AXAttributeResult value(AXValue answer) {
    return {AXError::success, std::move(answer)};
}

AXAttributeResult noValue() {
    return {AXError::noValue, std::nullopt};
}

AXAttributeResult unsupported() {
    return {AXError::attributeUnsupported, std::nullopt};
}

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
        if (window.node && world.isOnShownSpaceLocked(window)) {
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
    if (attribute == "AXRole") {
        return value(node.role);
    }
    if (attribute == "AXRoleDescription") {
        return value("application");
    }
    if (attribute == "AXTitle") {
        return text(state.localizedName);
    }
    if (attribute == "AXWindows") {
        return value(elements(world, windowTokens(world, node.processIdentifier)));
    }
    if (attribute == "AXChildren") {
        auto tokens = windowTokens(world, node.processIdentifier);
        tokens.insert(tokens.end(), node.children.begin(), node.children.end());
        return value(elements(world, tokens));
    }
    if (attribute == "AXFocusedWindow") {
        return windowElement(world, application->focusedWindow);
    }
    if (attribute == "AXMainWindow") {
        return windowElement(world, application->mainWindow);
    }
    if (attribute == "AXHidden") {
        return value(state.isHidden);
    }
    if (attribute == "AXFrontmost") {
        return value(state.isActive);
    }
    if (attribute == "AXParent") {
        return noValue();
    }
    return unsupported();
}

AXAttributeResult readWindow(SimulatedWorld& world, const Node& node, std::string_view attribute) {
    auto* window = world.windowLocked(node.windowNumber);
    auto* application = world.applicationLocked(node.processIdentifier);
    if (!window || !application) {
        return {AXError::invalidElement, std::nullopt};
    }
    if (attribute == "AXRole") {
        return value(node.role);
    }
    if (attribute == "AXSubrole") {
        return text(node.subrole);
    }
    if (attribute == "AXRoleDescription") {
        return text(node.roleDescription);
    }
    if (attribute == "AXIdentifier") {
        return text(node.identifier);
    }
    if (attribute == "AXTitle") {
        return text(window->title);
    }
    if (attribute == "AXPosition") {
        return value(window->bounds.origin());
    }
    if (attribute == "AXSize") {
        return value(window->bounds.size());
    }
    if (attribute == "AXMinimized") {
        return value(window->minimized);
    }
    if (attribute == "AXMain") {
        return value(application->mainWindow == window->number);
    }
    if (attribute == "AXFocused") {
        return value(application->focusedWindow == window->number &&
                     application->running->isActive());
    }
    if (attribute == "AXChildren") {
        return value(elements(world, node.children));
    }
    if (attribute == "AXParent") {
        return value(world.elementLocked(node.parent));
    }
    return unsupported();
}

AXAttributeResult readElement(SimulatedWorld& world, const Node& node, std::string_view attribute) {
    if (attribute == "AXRole") {
        return value(node.role);
    }
    if (attribute == "AXSubrole") {
        return text(node.subrole);
    }
    if (attribute == "AXTitle") {
        return text(node.title);
    }
    if (attribute == "AXIdentifier") {
        return text(node.identifier);
    }
    if (attribute == "AXRoleDescription") {
        return text(node.roleDescription);
    }
    if (attribute == "AXWindow" || attribute == "AXTopLevelUIElement") {
        return windowElement(world, world.enclosingWindowLocked(node.token));
    }
    if (attribute == "AXPosition") {
        return node.frame ? value(node.frame->origin()) : noValue();
    }
    if (attribute == "AXSize") {
        return node.frame ? value(node.frame->size()) : noValue();
    }
    if (attribute == "AXChildren") {
        return value(elements(world, node.children));
    }
    if (attribute == "AXParent") {
        return node.parent ? value(world.elementLocked(node.parent)) : noValue();
    }
    return unsupported();
}

} // namespace

AXAttributeResult readSimulatedAttribute(SimulatedWorld& world, const Node& node,
                                         std::string_view attribute) {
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
