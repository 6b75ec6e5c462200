#include "bar/ClockDetailPanelController.h"

#include "bar/BarPanel.h"
#include "bar/TarvelloDetailPanelController.h"
#include "foundation/TarvelloSettingsFeatures.h"

namespace tarvello {

void ClockDetailPanelController::presentPanel(std::optional<std::uint32_t> displayID) {
    if (!TarvelloSettings::isClockEnabled()) {
        return;
    }
    auto& host = TarvelloDetailPanelController::shared();
    if (auto bar = host.findSourceBar(displayID)) {
        host.present(TarvelloDetailPanelController::Content::clock, *bar, false);
    }
}

std::optional<std::uint32_t> ClockDetailPanelController::presentedDisplayID() {
    return TarvelloDetailPanelController::shared().displayIDPresenting(
        TarvelloDetailPanelController::Content::clock);
}

} // namespace tarvello
