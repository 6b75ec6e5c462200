#include "keyboard/DockClickInterception.h"

#include <cmath>

namespace tarvello {

namespace {

bool beyondSlop(platform::DesktopPoint from, platform::DesktopPoint to) {
    return std::hypot(to.x - from.x, to.y - from.y) > dockClickSlop;
}

} // namespace

void WindowNumbersUnderPointer::insert(std::int64_t number) {
    if (number > 0 && !contains(number) && count < values.size()) {
        values[count++] = number;
    }
}

bool WindowNumbersUnderPointer::contains(std::int64_t number) const {
    for (std::uint8_t index = 0; index < count; ++index) {
        if (values[index] == number) {
            return true;
        }
    }
    return false;
}

WindowNumbersUnderPointer windowNumbersUnderPointer(std::int64_t windowThatCanHandle,
                                                    std::int64_t windowUnderPointer) {
    WindowNumbersUnderPointer numbers;
    numbers.insert(windowThatCanHandle);
    numbers.insert(windowUnderPointer);
    return numbers;
}

bool advanceOwnedDockCycle(DockOwnedCycle& cycle, const DockMouseEvent& event,
                           const DockRegistryOrigins& registry) {
    if (beyondSlop(cycle.downLocation, event.location)) {
        cycle.exceededClickSlop = true;
    }
    if (!event.isRelease || cycle.exceededClickSlop ||
        registry.snapshotGeneration != cycle.snapshotGeneration) {
        return false;
    }
    if (cycle.requiredVisibleLauncherToggleGeneration) {
        if (!registry.isVisibleLauncherDockToggleEligible ||
            registry.visibleLauncherDockToggleGeneration !=
                *cycle.requiredVisibleLauncherToggleGeneration) {
            return false;
        }
    } else if (registry.isVisibleLauncherDockToggleEligible ||
               !registry.frontmostProcessIdentifier ||
               registry.frontmostProcessIdentifier != cycle.originProcessIdentifier ||
               registry.frontmostGeneration != cycle.frontmostGeneration) {
        return false;
    }
    if (auto origin = cycle.requiredFocusedSettingsOrigin) {
        return registry.focusedSettingsWindowID == origin->windowID &&
               registry.focusedSettingsGeneration == origin->generation;
    }
    return true;
}

} // namespace tarvello
