#pragma once

#include "launcher/panel/LauncherKeyEvent.h"

namespace tarvello {

class LauncherContentInteraction;

// The panel controller's side of the panel's keys.
class LauncherPanelKeyTarget {
public:
    virtual ~LauncherPanelKeyTarget() = default;
    virtual bool isPanelVisible() const = 0;
    // True when the panel moved.
    virtual bool moveToNextDisplay() = 0;
    // True when the panel was visible: it is dismissed and the settings window opens.
    virtual bool openSettings() = 0;
    // Offers the key to the bar of the panel's display; true when the bar handled it, and the
    // panel is then dismissed without giving focus back.
    virtual bool forwardShortcutToBar(const LauncherKeyEvent& event) = 0;
};

// The panel-wide shortcuts, looked at before the focused view sees the key: display moves,
// settings, the item commands, sidebar navigation, tabs, search, lock and pages. True when it
// took the key. Without content (the placeholder) only the panel's own keys act.
bool dispatchLauncherPanelKeyEvent(const LauncherKeyEvent& event, LauncherPanelKeyTarget& panel,
                                   LauncherContentInteraction* content);

} // namespace tarvello
