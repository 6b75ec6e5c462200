#include "settings/SearchSettingsNeighbours.h"

#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"

namespace tarvello {

void SearchSettingsNeighbours::applyLauncherSearchSettingsChange() {
    LauncherCatalog::shared().invalidateRecentItems();
    reloadLauncherPanelAfterSearchSettingsChange(LauncherPanelController::shared());
}

void reloadLauncherPanelAfterSearchSettingsChange(LauncherPanelController& controller) {
    if (auto* model = controller.contentModel()) {
        model->resetFileSearch();
    }
    controller.reloadContentSidebar();
    if (controller.hasInstantiatedPanel() && controller.isPanelVisible()) {
        controller.reloadCatalogSnapshot(true);
    }
}

SearchSettingsNeighbours& SearchSettingsNeighbours::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<SearchSettingsNeighbours>& SearchSettingsNeighbours::serviceSlot() {
    static platform::ServiceSlot<SearchSettingsNeighbours> slot(
        [] { return std::make_shared<SearchSettingsNeighbours>(); });
    return slot;
}

} // namespace tarvello
