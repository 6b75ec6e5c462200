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
    bool moveToNextDisplay() override { return controller_.moveToNextDisplay(); }
    bool openSettings() override { return controller_.openSettings(); }
    bool forwardShortcutToBar(const LauncherKeyEvent& event) override {
        return controller_.forwardShortcutToBar(event.keyCode, event.modifierFlags);
    }

private:
    LauncherPanelController& controller_;
};

} // namespace tarvello
