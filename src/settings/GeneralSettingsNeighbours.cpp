#include "settings/GeneralSettingsNeighbours.h"

#include "bar/BarPanel.h"
#include "bar/model/TarvelloRelaunch.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "workspace/Workspace.h"

namespace tarvello {

void GeneralSettingsNeighbours::applyInterfaceStyle() {
    TarvelloSettings::applyInterfaceStyle();
}

void GeneralSettingsNeighbours::refreshInterfaceAppearance() {
    Workspace::shared().refreshInterfaceAppearance();
}

void GeneralSettingsNeighbours::updateDockModeScrollIndicator() {
    Workspace::shared().updateDockModeScrollIndicator();
}

void GeneralSettingsNeighbours::updateBarFeatureItemVisibility() {
    for (const auto& [displayID, screen] : Workspace::shared().screens.storage) {
        if (auto* bar = dynamic_cast<BarPanel*>(screen->tarvello.get())) {
            bar->updateFeatureItemVisibility();
        }
    }
}

void GeneralSettingsNeighbours::relaunch(std::function<void()> beep,
                                         std::function<void()> terminate) {
    TarvelloRelaunch{std::move(beep), std::move(terminate)}.scheduleRelaunch(0);
}

KeyboardLayerServices::DockInterceptor& GeneralSettingsNeighbours::dockInterceptor() {
    return *KeyboardLayerServices::current().dockInterceptor;
}

GeneralSettingsNeighbours& GeneralSettingsNeighbours::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<GeneralSettingsNeighbours>& GeneralSettingsNeighbours::serviceSlot() {
    static platform::ServiceSlot<GeneralSettingsNeighbours> slot(
        [] { return std::make_shared<GeneralSettingsNeighbours>(); });
    return slot;
}

} // namespace tarvello
