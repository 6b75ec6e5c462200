#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/ServiceSlot.h"

#include <functional>

namespace tarvello {

// What the General tab tells the running program after it changed a setting: the appearance
// of the windows and bars, the Dock-mode indicator, every bar's feature items, a restart, and
// the Dock click interceptor that must not measure a moving Dock. Main thread.
class GeneralSettingsNeighbours {
public:
    virtual ~GeneralSettingsNeighbours() = default;

    virtual void applyInterfaceStyle();
    virtual void refreshInterfaceAppearance();
    virtual void updateDockModeScrollIndicator();
    // Every bar shows or hides its performance monitor, clock and Stash as stored.
    virtual void updateBarFeatureItemVisibility();
    // A replacement instance, then this one ends; `beep` sounds when none starts.
    virtual void relaunch(std::function<void()> beep, std::function<void()> terminate);
    virtual KeyboardLayerServices::DockInterceptor& dockInterceptor();

    static GeneralSettingsNeighbours& current();
    static platform::ServiceSlot<GeneralSettingsNeighbours>& serviceSlot();
};

} // namespace tarvello
