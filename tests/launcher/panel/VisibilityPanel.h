#pragma once

#include "launcher/panel/LauncherPanelServices.h"

namespace tarvello::testing {

// A panel window that is shown, and key, between ordering front and out.
class VisibilityPanel final : public LauncherPanelWindow {
public:
    bool isVisible() const override { return visible; }
    bool isKeyWindow() const override { return visible; }
    void setFrame(const platform::ScreenRect&) override {}
    void makeKeyAndOrderFront(bool) override { visible = true; }
    void orderOut() override { visible = false; }
    void resignFirstResponder() override {}
    void refreshAppearance() override {}
    bool visible = false;
};

} // namespace tarvello::testing
