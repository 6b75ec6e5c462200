#include "keyboard/AutomaticScrollEntry.h"

#include "platform/desktop/EventTypes.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

bool AutomaticScrollEntryControlState::consumeCommandKey(std::uint32_t eventType,
                                                         std::uint16_t keyCode) {
    if (!containsCommandKey(keyCode)) {
        return false;
    }
    if (eventType == platform::EventType::keyDown) {
        return true;
    }
    if (eventType == platform::EventType::keyUp) {
        activeCommandKeyCodes.erase(keyCode);
        return true;
    }
    return false;
}

namespace {

bool isUsable(const platform::DesktopRect& frame) {
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && frame.width > 0 && frame.height > 0;
}

} // namespace

bool AutomaticScrollEntryWindowIdentity::isSameWindow(
    const AutomaticScrollEntryWindowIdentity& other) const {
    if (processIdentifier != other.processIdentifier) {
        return false;
    }
    if (windowIdentifier && other.windowIdentifier) {
        return *windowIdentifier == *other.windowIdentifier;
    }
    if (!isUsable(windowFrame) || !isUsable(other.windowFrame)) {
        return false;
    }
    double intersection = windowFrame.intersectionArea(other.windowFrame);
    if (intersection <= 0) {
        return false;
    }
    double unionArea = windowFrame.width * windowFrame.height +
                       other.windowFrame.width * other.windowFrame.height - intersection;
    return unionArea > 0 && intersection / unionArea >= 0.9;
}

} // namespace tarvello
