#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/RunningApplication.h"

#include <memory>
#include <vector>

namespace tarvello {

// What the Keyboard tab asks of the running keyboard layers and the desktop. Main thread.
class KeyboardSettingsNeighbours {
public:
    virtual ~KeyboardSettingsNeighbours() = default;

    // Hints were turned off: the workspace's badge layer (only that one) goes, then hint mode,
    // scroll mode and search by label end, and automatic entry is decided afresh.
    virtual void endLayersForHintModeOff();
    // The exclusion list changed so that the layers may no longer run: hint mode, scroll mode
    // and search by label end, without going back to where they started.
    virtual void deactivateKeyboardLayers();
    virtual std::vector<platform::RunningApplicationPtr> runningApplications();
    virtual platform::RunningApplicationPtr frontmostApplication();

    static KeyboardSettingsNeighbours& current();
    static platform::ServiceSlot<KeyboardSettingsNeighbours>& serviceSlot();
};

} // namespace tarvello
