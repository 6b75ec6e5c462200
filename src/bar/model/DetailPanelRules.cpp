#include "bar/model/DetailPanelRules.h"

#include "platform/desktop/EventTypes.h"

#include <algorithm>
#include <cmath>

namespace tarvello::DetailPanelRules {

namespace {

namespace EventType = platform::EventType;

bool isMouseUp(std::uint32_t type) {
    return type == EventType::leftMouseUp || type == EventType::rightMouseUp;
}

} // namespace

platform::ScreenRect panelFrame(const platform::ScreenRect& screen,
                                const platform::ScreenRect& bar) {
    double x = std::round(screen.maxX() - width - screenInset);
    double y = std::min(screen.maxY() - height - screenInset, bar.maxY() + barGap);
    y = std::round(std::max(y, screen.minY() + screenInset));
    return {x, y, width, height};
}

bool mouseEventCloses(Content content, std::uint32_t eventType, bool isOnPanelOrSource,
                      OutsideClickState& state) {
    if (isOnPanelOrSource) {
        if (isMouseUp(eventType)) {
            state.pendingStashOutsideMouseDismiss = false;
        }
        return false;
    }
    if (content != Content::stash) {
        return eventType == EventType::leftMouseDown || eventType == EventType::rightMouseDown;
    }
    switch (eventType) {
    case EventType::leftMouseDown:
        state.pendingStashOutsideMouseDismiss = true;
        return false;
    case EventType::leftMouseUp:
        if (!state.pendingStashOutsideMouseDismiss) {
            return false;
        }
        state.pendingStashOutsideMouseDismiss = false;
        return !state.isStashDragTargeted;
    case EventType::rightMouseDown:
        state.pendingStashOutsideMouseDismiss = false;
        return true;
    case EventType::rightMouseUp:
        state.pendingStashOutsideMouseDismiss = false;
        return false;
    default:
        return false;
    }
}

bool resignActiveCloses(Content content, bool isLeftButtonDown, OutsideClickState& state) {
    if (content == Content::stash && isLeftButtonDown) {
        state.pendingStashOutsideMouseDismiss = true;
        return false;
    }
    return true;
}

} // namespace tarvello::DetailPanelRules
