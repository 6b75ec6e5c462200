#include "platform/desktop/AXNames.h"
#include "platform/sim/SimulatedWorld.h"

#include <algorithm>
#include <utility>

namespace tarvello::platform {

Size SimulatedWorld::grantedSizeLocked(const Window& window, Size requested) const {
    Size granted = requested;
    const auto current = window.bounds.size();
    switch (window.resizes.kind) {
    case WindowResizePolicy::Kind::accept:
        break;
    case WindowResizePolicy::Kind::refuse:
        granted = current;
        break;
    case WindowResizePolicy::Kind::grantPart: {
        double share = std::clamp(window.resizes.grantedShare, 0.0, 1.0);
        granted = {current.width + share * (requested.width - current.width),
                   current.height + share * (requested.height - current.height)};
        break;
    }
    }
    granted.width = std::max(granted.width, window.minimumWidth.value_or(granted.width));
    granted.height = std::max(granted.height, window.minimumHeight.value_or(granted.height));
    return granted;
}

std::uint64_t SimulatedWorld::windowButtonLocked(std::uint32_t number, WindowButton button) {
    auto* window = windowLocked(number);
    if (!window || !window->node) {
        return 0;
    }
    bool isClose = button == WindowButton::close;
    if (!(isClose ? window->hasCloseButton : window->hasZoomButton)) {
        return 0;
    }
    auto& token = isClose ? window->closeButton : window->zoomButton;
    if (token && nodeLocked(token)) {
        return token;
    }
    Node node;
    node.processIdentifier = window->processIdentifier;
    node.kind = NodeKind::element;
    node.parent = window->node;
    node.role = AXRole::button;
    node.subrole = isClose ? AXSubrole::closeButton : AXSubrole::zoomButton;
    node.actions.insert(AXAction::press);
    node.windowButton = button;
    node.token = nextToken_++;
    token = node.token;
    nodes.emplace(token, std::move(node));
    nodes.at(window->node).detachedChildren.push_back(token);
    return token;
}

void SimulatedWorld::zoomWindowLocked(std::uint32_t number, SimulatedEffects& effects) {
    auto* window = windowLocked(number);
    if (!window) {
        return;
    }
    if (auto unzoomed = std::exchange(window->unzoomedBounds, std::nullopt)) {
        moveWindowLocked(number, *unzoomed, effects);
        return;
    }
    const auto* display = displayUnderLocked(window->bounds);
    if (!display) {
        return;
    }
    window->unzoomedBounds = window->bounds;
    moveWindowLocked(number, display->setup.visibleBounds.value_or(display->setup.bounds), effects);
}

} // namespace tarvello::platform
