#include "app/LauncherPanelSide.h"

#include "launcher/panel/LauncherPanelController.h"
#include "launcher/panel/views/LauncherPanel.h"

namespace tarvello {

namespace {

// The shell's view of the panel controller.
class ControllerLauncherPanel final : public LauncherPanelControl {
public:
    bool hasPendingKeyboardDockPresentation() const override { return false; }
    void cancelPendingKeyboardDockPresentation() override {}
    bool isPanelVisible() const override {
        return LauncherPanelController::shared().isPanelVisible();
    }
    void dismiss(bool restorePreviousFocus) override {
        LauncherPanelController::shared().dismiss(restorePreviousFocus);
    }
    void setDockMenuInteractionActive(bool active) override {
        LauncherPanelController::shared().setDockMenuInteractionActive(active);
    }
    void prewarm() override { LauncherPanelController::shared().getOrCreatePanel(); }
    void presentForAutomation(std::optional<std::uint32_t> displayID, bool filesTab,
                              bool pinned) override {
        LauncherPanelController::shared().presentForAutomation(
            displayID, filesTab ? std::optional(LauncherContentTab::files) : std::nullopt, pinned);
    }
};

class ShellApplication final : public LauncherPanelApplication {
public:
    explicit ShellApplication(std::shared_ptr<ApplicationControl> application)
        : application_(std::move(application)) {}
    void activateIgnoringOtherApps() override { application_->activateIgnoringOtherApps(); }

private:
    std::shared_ptr<ApplicationControl> application_;
};

} // namespace

void installLauncherPanel(ShellServices& services) {
    LauncherPanelServices panelServices;
    if (services.application) {
        panelServices.application = std::make_shared<ShellApplication>(services.application);
    }
    LauncherPanelController::configureShared(std::move(panelServices), [] {
        return std::make_shared<QtLauncherPanelWindow>(
            [] {
                auto& controller = LauncherPanelController::shared();
                controller.dismiss(controller.shouldRestoreOriginFocus());
            },
            [](const LauncherPanelController::MouseDown& event) {
                return LauncherPanelController::shared().handleLocalMouseDown(event);
            });
    });
    services.launcherPanel = std::make_shared<ControllerLauncherPanel>();
}

} // namespace tarvello
