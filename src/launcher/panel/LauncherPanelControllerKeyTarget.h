#pragma once

#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/LauncherPanelKeyDispatch.h"

namespace tarvello {

// The panel's keys addressed to its controller.
class LauncherPanelControllerKeyTarget final : public LauncherPanelKeyTarget {
public:
    explicit LauncherPanelControllerKeyTarget(LauncherPanelController& controller)
        : controller_(controller) {}

    bool isPanelVisible() const override { return controller_.isPanelVisible(); }
    // Display moves arrive with the panel's placement across displays.
    bool moveToNextDisplay() override { return false; }
    bool openSettings() override { return controller_.openSettings(); }
    bool forwardShortcutToBar(const LauncherKeyEvent& event) override {
        return controller_.forwardShortcutToBar(event.keyCode, event.modifierFlags);
    }

private:
    LauncherPanelController& controller_;
};

} // namespace tarvello
