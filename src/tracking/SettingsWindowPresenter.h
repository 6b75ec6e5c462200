#pragma once

#include "platform/core/ServiceSlot.h"

namespace tarvello {

// How the tracking model shows this program's settings window, which the settings window fills
// in. Main thread only. The default shows nothing: the program has no settings window yet.
class SettingsWindowPresenter {
public:
    virtual ~SettingsWindowPresenter() = default;

    // Shows the settings window (or the first-run setup in it), brings it forward and makes it
    // key.
    virtual void showSettingsWindow() {}

    static SettingsWindowPresenter& current();
    static platform::ServiceSlot<SettingsWindowPresenter>& serviceSlot();
};

} // namespace tarvello
