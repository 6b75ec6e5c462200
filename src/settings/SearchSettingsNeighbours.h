#pragma once

#include "platform/core/ServiceSlot.h"

namespace tarvello {

class LauncherPanelController;

// What the Search tab tells the Launcher after its folders or exclusions changed. Main thread.
class SearchSettingsNeighbours {
public:
    virtual ~SearchSettingsNeighbours() = default;

    // The catalog gathers metadata and recent items afresh, the file search starts over and the
    // sidebar reloads; a visible panel reloads its snapshot. A panel never made stays unmade.
    virtual void applyLauncherSearchSettingsChange();

    static SearchSettingsNeighbours& current();
    static platform::ServiceSlot<SearchSettingsNeighbours>& serviceSlot();
};

// The panel's part of the change.
void reloadLauncherPanelAfterSearchSettingsChange(LauncherPanelController& controller);

} // namespace tarvello
