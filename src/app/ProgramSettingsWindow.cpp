#include "app/ProgramSettingsWindow.h"

#include "settings/InitialSetupViewController.h"
#include "settings/QtFileChooser.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"

namespace tarvello {

ProgramSettingsWindow::ProgramSettingsWindow(SettingsServices services)
    : services_(std::move(services)) {}

ProgramSettingsWindow::~ProgramSettingsWindow() = default;

SettingsWindowController& ProgramSettingsWindow::controller() {
    if (!controller_) {
        controller_ = SettingsWindowController::make(services_);
    }
    return *controller_;
}

bool ProgramSettingsWindow::isWindowVisible() const {
    return controller_ && controller_->isWindowVisible();
}

// A window not made yet shows nothing to refresh; it refreshes when it is first shown.
void ProgramSettingsWindow::refreshContent() {
    if (controller_) {
        controller_->refreshContent();
    }
}

void ProgramSettingsWindow::showSettingsWindow() {
    controller().showSettingsWindow();
}

void ProgramSettingsWindow::showInitialSetupContent() {
    controller().showInitialSetupContent();
}

void ProgramSettingsWindow::showPreferencesContent() {
    controller().showPreferencesContent();
}

void ProgramSettingsWindow::setSelectedRunMode(std::optional<TarvelloRunMode> mode) {
    controller().initialSetupViewController().setSelectedRunMode(mode);
}

void ProgramSettingsWindow::presentWindow(std::function<void()> prepare) {
    controller().presentWindow(std::move(prepare));
}

void ProgramSettingsWindow::refreshSetupState() {
    controller().refreshInitialSetupContent();
}

void ProgramSettingsWindow::setInitialSetupCompletionHandler(
    std::function<void(TarvelloRunMode)> handler) {
    controller().initialSetupCompletionHandler = std::move(handler);
}

bool ProgramSettingsWindow::selectPreferencesTab(const std::string& name) {
    return controller().selectPreferencesTab(name);
}

void ShellSettingsWindowPresenter::showSettingsWindow() {
    if (auto window = window_.lock()) {
        window->showSettingsWindow();
    }
}

std::shared_ptr<ProgramSettingsWindow> installProgramSettingsWindow(ShellServices& services) {
    auto window = std::make_shared<ProgramSettingsWindow>(
        SettingsServices{services.application, services.alerts, std::make_shared<QtFileChooser>()});
    services.settingsWindow = window;
    SettingsWindowPresenter::serviceSlot().replace(
        std::make_shared<ShellSettingsWindowPresenter>(window));
    return window;
}

} // namespace tarvello
