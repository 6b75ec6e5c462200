#include "settings/KeyboardSettingsNeighbours.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/desktop/Workspace.h"

namespace tarvello {

void KeyboardSettingsNeighbours::endLayersForHintModeOff() {
    auto& monitor = GlobalKeyEventMonitor::shared();
    if (monitor.activeBadgeContext() == GlobalKeyEventMonitor::BadgeContext::workspace) {
        monitor.clearActiveBadgeContext(false);
    }
    deactivateKeyboardLayers();
    KeyboardLayerServices::current().focusTracker->reevaluateAutomaticEntry();
}

void KeyboardSettingsNeighbours::deactivateKeyboardLayers() {
    auto& layers = KeyboardLayerServices::current();
    layers.hintMode->deactivate();
    layers.scrollMode->deactivate();
    layers.hintMode->deactivateSearchByLabel(false);
}

std::vector<platform::RunningApplicationPtr> KeyboardSettingsNeighbours::runningApplications() {
    return platform::Workspace::current().runningApplications();
}

platform::RunningApplicationPtr KeyboardSettingsNeighbours::frontmostApplication() {
    return platform::Workspace::current().frontmostApplication();
}

KeyboardSettingsNeighbours& KeyboardSettingsNeighbours::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<KeyboardSettingsNeighbours>& KeyboardSettingsNeighbours::serviceSlot() {
    static platform::ServiceSlot<KeyboardSettingsNeighbours> slot(
        [] { return std::make_shared<KeyboardSettingsNeighbours>(); });
    return slot;
}

} // namespace tarvello
