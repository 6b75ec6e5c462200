#include "app/ProgramLauncherPanelKeyboard.h"

#include "docklauncher/DockLauncherPassThroughValidation.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "launcher/panel/LauncherPanelContentModel.h"
#include "launcher/panel/LauncherPanelController.h"

namespace tarvello {
namespace {

class MonitorKeyboard final : public LauncherPanelKeyboard {
public:
    void disarmAutomaticEntry() override {
        KeyboardLayerServices::current().focusTracker->disarmAutomaticEntry();
    }
    void setLauncherBadgeContext() override {
        GlobalKeyEventMonitor::shared().setActiveBadgeContext(
            GlobalKeyEventMonitor::BadgeContext::launcher, std::nullopt);
    }
    void clearLauncherBadgeContext() override {
        GlobalKeyEventMonitor::shared().clearLauncherBadgeContext();
    }
};

class ControllerPanel final : public KeyboardLayerServices::LauncherPanel {
public:
    void hideBadges() override {
        if (auto* model = controller().contentModel())
            model->hideBadges();
    }
    void toggleFromKeyboard(std::optional<std::uint32_t> displayID) override {
        controller().toggleFromKeyboard(displayID);
    }
    void presentShowingBadges(std::optional<std::uint32_t> displayID) override {
        controller().presentShowingBadges(displayID);
    }
    void refreshVisibleContent() override { controller().refreshVisibleContent(); }
    bool activateBadge(const std::string& label) override {
        auto* model = controller().contentModel();
        return model && model->activateBadge(label);
    }
    void activateSelectedEntry() override {
        if (auto* model = controller().contentModel())
            model->activateSelectedEntry();
    }
    KeyboardState keyboardState() override {
        auto& panel = controller();
        const auto* model = panel.contentModel();
        return {panel.isPanelVisible(), model && model->isBadgeModeActive()};
    }
    void
    validateDockIconHit(const DockLauncherPassThroughCloseValidationRequest& request) override {
        validateDockPassThroughClose(request);
    }

private:
    static LauncherPanelController& controller() { return LauncherPanelController::shared(); }
};

} // namespace

std::shared_ptr<LauncherPanelKeyboard> makeProgramLauncherPanelKeyboard() {
    return std::make_shared<MonitorKeyboard>();
}

std::shared_ptr<KeyboardLayerServices::LauncherPanel> makeProgramKeyboardLauncherPanel() {
    return std::make_shared<ControllerPanel>();
}

} // namespace tarvello
