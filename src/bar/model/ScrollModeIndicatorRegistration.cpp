#include "bar/model/ScrollModeIndicatorRegistration.h"

#include <utility>

namespace tarvello {

bool ScrollModeIndicatorRegistration::isRegistrable(const ScrollModeIndicatorPlacement& placement) {
    return placement.presentation != ScrollModeIndicatorPresentation::inactive &&
           placement.isShown && placement.isEnabled && placement.windowNumber &&
           placement.isWindowVisible && !placement.isCovered && *placement.windowNumber > 0 &&
           placement.primaryScreenMaxY;
}

void ScrollModeIndicatorRegistration::registerScreenRect(
    Registry& registry, const ScrollModeIndicatorPlacement& placement) {
    // An entry under another window's number is stale: the indicator moved or left its window.
    if (registeredWindowNumber_ && placement.windowNumber != registeredWindowNumber_) {
        unregisterScreenRect(registry);
    }
    if (!isRegistrable(placement)) {
        unregisterScreenRect(registry);
        return;
    }
    registeredWindowNumber_ = placement.windowNumber;
    // An empty rectangle removes the entry.
    registry.setRect(*placement.windowNumber,
                     platform::toDesktopSpace(placement.screenRect, *placement.primaryScreenMaxY));
}

void ScrollModeIndicatorRegistration::unregisterScreenRect(Registry& registry) {
    if (auto number = std::exchange(registeredWindowNumber_, std::nullopt)) {
        registry.removeRect(*number);
    }
}

} // namespace tarvello
