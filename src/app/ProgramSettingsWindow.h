#pragma once

#include "settings/SettingsServices.h"
#include "shell/ShellServices.h"
#include "tracking/SettingsWindowPresenter.h"

#include <memory>

namespace tarvello {

class SettingsWindowController;

// The shell's settings window: the one settings window controller of the process, made on
// first use with the shell's application and alert presenter and the given file panels.
class ProgramSettingsWindow final : public SettingsWindowControl {
public:
    explicit ProgramSettingsWindow(SettingsServices services);
    ~ProgramSettingsWindow() override;

    bool isWindowVisible() const override;
    void refreshContent() override;
    void showSettingsWindow() override;
    void showInitialSetupContent() override;
    void showPreferencesContent() override;
    void setSelectedRunMode(std::optional<TarvelloRunMode> mode) override;
    void presentWindow(std::function<void()> prepare) override;
    void refreshSetupState() override;
    void setInitialSetupCompletionHandler(std::function<void(TarvelloRunMode)> handler) override;
    bool selectPreferencesTab(const std::string& name) override;

    SettingsWindowController& controller();
    // The window goes while the toolkit is still there; nothing is shown after.
    void releaseController() { controller_.reset(); }

private:
    SettingsServices services_;
    std::shared_ptr<SettingsWindowController> controller_;
};

// How the window model opens the settings window: through the shell's.
class ShellSettingsWindowPresenter final : public SettingsWindowPresenter {
public:
    explicit ShellSettingsWindowPresenter(std::weak_ptr<SettingsWindowControl> window)
        : window_(std::move(window)) {}
    void showSettingsWindow() override;

private:
    std::weak_ptr<SettingsWindowControl> window_;
};

// Makes the program's settings window into `services` and lets the window model open it.
std::shared_ptr<ProgramSettingsWindow> installProgramSettingsWindow(ShellServices& services);

} // namespace tarvello
