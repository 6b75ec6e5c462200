#include "app/shell/ShellServices.h"

#include "app/shell/SimulatedApplicationControl.h"
#include "platform/core/Log.h"

namespace tarvello {

namespace {

// Alerts go to the log while no window toolkit presents them.
class LoggedAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, Presentation) override {
        platform::Log::component("Alert", alert.messageText + ": " + alert.informativeText);
    }
};

class InactiveDockLauncher final : public DockLauncherControl {
public:
    bool isResolutionPending() const override { return false; }
    void cancelPendingResolution() override {}
    void handleDockActivation(bool, bool) override {}
    void startClickInterceptor() override {}
    void stopClickInterceptor() override {}
    void startExternalFocusTracker() override {}
    void stopExternalFocusTracker() override {}
    bool insertDockMenuScrollBoundaryOwner() override { return false; }
    bool removeDockMenuScrollBoundaryOwner() override { return false; }
};

class InactiveLauncherPanel final : public LauncherPanelControl {
public:
    bool hasPendingKeyboardDockPresentation() const override { return false; }
    void cancelPendingKeyboardDockPresentation() override {}
    bool isPanelVisible() const override { return false; }
    void dismiss(bool) override {}
    void setDockMenuInteractionActive(bool) override {}
};

class InactiveWorkspace final : public WorkspaceControl {
public:
    void applyRunMode(bool) override {}
};

class InactiveSettingsWindow final : public SettingsWindowControl {
public:
    bool isWindowVisible() const override { return false; }
    void refreshContent() override {}
    void showSettingsWindow() override {}
};

class InactiveKeyboardFocus final : public KeyboardFocusControl {
public:
    void disarmAutomaticEntry() override {}
};

} // namespace

ShellServices ShellServices::inactive() {
    return {
        std::make_shared<SimulatedApplicationControl>(), std::make_shared<LoggedAlertPresenter>(),
        std::make_shared<InactiveDockLauncher>(),        std::make_shared<InactiveLauncherPanel>(),
        std::make_shared<InactiveWorkspace>(),           std::make_shared<InactiveSettingsWindow>(),
        std::make_shared<InactiveKeyboardFocus>()};
}

} // namespace tarvello
