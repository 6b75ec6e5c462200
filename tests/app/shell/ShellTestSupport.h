#pragma once

#include "app/shell/ShellServices.h"
#include "app/shell/SimulatedApplicationControl.h"
#include "storage/FileManager.h"
#include "support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <string>
#include <vector>

namespace tarvello::testing {

// Application Support inside a temporary folder.
class FolderFileManager final : public FileManager {
public:
    explicit FolderFileManager(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> applicationSupportDirectory() const override { return folder_; }

private:
    std::string folder_;
};

// Every neighbour of the shell in one object that writes down each call in order.
class RecordingShellServices final : public DockLauncherControl,
                                     public LauncherPanelControl,
                                     public WorkspaceControl,
                                     public SettingsWindowControl,
                                     public KeyboardFocusControl,
                                     public AlertPresenter {
public:
    std::vector<std::string> calls;
    std::vector<std::pair<Alert, Presentation>> alerts;
    bool resolutionPending = false;
    bool keyboardDockPresentationPending = false;
    bool panelVisible = false;
    bool settingsWindowVisible = false;
    int scrollBoundaryOwners = 0;

    bool isResolutionPending() const override { return resolutionPending; }
    void cancelPendingResolution() override { calls.push_back("cancelPendingResolution"); }
    void handleDockActivation(bool armed, bool reopen) override {
        calls.push_back(std::string("handleDockActivation armed=") + (armed ? "1" : "0") +
                        " reopen=" + (reopen ? "1" : "0"));
    }
    void startClickInterceptor() override { calls.push_back("startClickInterceptor"); }
    void stopClickInterceptor() override { calls.push_back("stopClickInterceptor"); }
    void startExternalFocusTracker() override { calls.push_back("startExternalFocusTracker"); }
    void stopExternalFocusTracker() override { calls.push_back("stopExternalFocusTracker"); }
    bool insertDockMenuScrollBoundaryOwner() override { return ++scrollBoundaryOwners == 1; }
    bool removeDockMenuScrollBoundaryOwner() override {
        if (scrollBoundaryOwners == 0) {
            return false;
        }
        return --scrollBoundaryOwners == 0;
    }

    bool hasPendingKeyboardDockPresentation() const override {
        return keyboardDockPresentationPending;
    }
    void cancelPendingKeyboardDockPresentation() override {
        calls.push_back("cancelPendingKeyboardDockPresentation");
    }
    bool isPanelVisible() const override { return panelVisible; }
    void dismiss(bool restore) override {
        calls.push_back(std::string("dismiss restore=") + (restore ? "1" : "0"));
    }
    void setDockMenuInteractionActive(bool active) override {
        calls.push_back(std::string("dockMenuInteraction=") + (active ? "1" : "0"));
    }

    void applyRunMode(bool dockLauncherOnly) override {
        calls.push_back(std::string("workspace.applyRunMode dockLauncher=") +
                        (dockLauncherOnly ? "1" : "0"));
    }

    bool isWindowVisible() const override { return settingsWindowVisible; }
    void refreshContent() override { calls.push_back("refreshContent"); }
    void showSettingsWindow() override { calls.push_back("showSettingsWindow"); }

    void disarmAutomaticEntry() override { calls.push_back("disarmAutomaticEntry"); }

    void present(const Alert& alert, Presentation presentation) override {
        alerts.emplace_back(alert, presentation);
    }

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
};

// Services whose neighbours all record into one object, with a simulated application.
struct RecordedShell {
    std::shared_ptr<RecordingShellServices> recorder = std::make_shared<RecordingShellServices>();
    std::shared_ptr<SimulatedApplicationControl> application =
        std::make_shared<SimulatedApplicationControl>();

    ShellServices services() const {
        return {application, recorder, recorder, recorder, recorder, recorder, recorder};
    }
};

} // namespace tarvello::testing
