#pragma once

#include "platform/core/DispatchQueue.h"
#include "shell/ShellServices.h"
#include "shell/SimulatedApplicationControl.h"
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
                                     public AlertPresenter,
                                     public DetailPanelControl,
                                     public ClockPanelControl,
                                     public BadgeMonitorControl,
                                     public DiagnosticsControl {
public:
    std::vector<std::string> calls;
    // Runs at each call after it is written down.
    std::function<void(const std::string&)> onCall;
    bool earlyFocusHandOffDue = false;
    std::function<void(TarvelloRunMode)> setupCompletionHandler;
    std::optional<std::optional<TarvelloRunMode>> selectedRunMode;
    std::vector<std::pair<Alert, Presentation>> alerts;
    bool resolutionPending = false;
    bool keyboardDockPresentationPending = false;
    bool panelVisible = false;
    bool settingsWindowVisible = false;
    int scrollBoundaryOwners = 0;

    void record(std::string call) {
        calls.push_back(call);
        if (onCall) {
            onCall(call);
        }
    }

    bool isResolutionPending() const override { return resolutionPending; }
    void cancelPendingResolution() override { calls.push_back("cancelPendingResolution"); }
    bool settleEarlyFocusHandOff() override {
        calls.push_back("settleEarlyFocusHandOff");
        return earlyFocusHandOffDue;
    }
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
    void prewarm() override { calls.push_back("launcher.prewarm"); }
    void presentForAutomation(std::optional<std::uint32_t> display, bool files,
                              bool pinned) override {
        calls.push_back("launcher.present display=" + displayText(display) +
                        " files=" + flag(files) + " pinned=" + flag(pinned));
    }

    void startPresentation(TarvelloRunMode mode) override {
        calls.push_back(std::string("workspace.startPresentation ") +
                        (mode == TarvelloRunMode::bar ? "bar" : "dockLauncher"));
    }
    void stopPresentation() override { calls.push_back("workspace.stopPresentation"); }
    void applyRunMode(bool dockLauncherOnly) override {
        calls.push_back(std::string("workspace.applyRunMode dockLauncher=") +
                        (dockLauncherOnly ? "1" : "0"));
    }
    void refreshAccessibilityPermission(bool granted) override {
        calls.push_back("workspace.permission=" + flag(granted));
    }
    void refreshInterfaceAppearance() override { calls.push_back("workspace.appearance"); }

    bool isWindowVisible() const override { return settingsWindowVisible; }
    void refreshContent() override { calls.push_back("refreshContent"); }
    void showSettingsWindow() override { calls.push_back("showSettingsWindow"); }
    void showInitialSetupContent() override { calls.push_back("showInitialSetupContent"); }
    void showPreferencesContent() override { calls.push_back("showPreferencesContent"); }
    void setSelectedRunMode(std::optional<TarvelloRunMode> mode) override {
        selectedRunMode = mode;
    }
    void presentWindow(std::function<void()> completion) override {
        calls.push_back("presentWindow");
        platform::MainQueue::async([completion] { completion(); });
    }
    void refreshSetupState() override { calls.push_back("refreshSetupState"); }
    void setInitialSetupCompletionHandler(std::function<void(TarvelloRunMode)> handler) override {
        setupCompletionHandler = std::move(handler);
    }
    bool selectPreferencesTab(const std::string& name) override {
        calls.push_back("selectPreferencesTab " + name);
        return true;
    }

    void present(Content content, std::optional<std::uint32_t> display, bool pinned) override {
        const char* names[] = {"performance", "clock", "stash"};
        calls.push_back(std::string("detail.present ") + names[static_cast<int>(content)] +
                        " display=" + displayText(display) + " pinned=" + flag(pinned));
    }
    void presentPerformancePage(std::optional<std::uint32_t> display, bool pinned,
                                PerformanceDetailTab tab) override {
        calls.push_back("detail.performancePage " + std::to_string(static_cast<int>(tab)) +
                        " display=" + displayText(display) + " pinned=" + flag(pinned));
    }
    void presentPanel(std::optional<std::uint32_t> display) override {
        calls.push_back("clock.present display=" + displayText(display));
    }

    void start() override { record("badges.start"); }
    void stop() override { record("badges.stop"); }
    void setAccessibilityPermission(bool granted) override {
        record("badges.permission=" + flag(granted));
    }
    void setRuntimeActive(bool active) override { record("badges.active=" + flag(active)); }

    // Apart, as its start and stop would override the badge monitor's.
    struct HintWarmer final : HintWarmerControl {
        RecordingShellServices* owner;
        explicit HintWarmer(RecordingShellServices* o) : owner(o) {}
        void start() override { owner->record("hints.start"); }
        void stop() override { owner->record("hints.stop"); }
    };

    void applyReportingPreference() override { record("diagnostics.apply"); }
    void clearRunningSessionMarker() override { record("diagnostics.clear"); }

    void disarmAutomaticEntry() override { calls.push_back("disarmAutomaticEntry"); }

    void present(const Alert& alert, Presentation presentation, Completion completion) override {
        alerts.emplace_back(alert, presentation);
        if (completion) {
            completion({});
        }
    }
    void presentWithTextField(const Alert& alert, const AlertTextField&, Presentation presentation,
                              Completion completion) override {
        present(alert, presentation, std::move(completion));
    }

    static std::string flag(bool value) { return value ? "1" : "0"; }
    static std::string displayText(std::optional<std::uint32_t> display) {
        return display ? std::to_string(*display) : "none";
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

    std::shared_ptr<RecordingShellServices::HintWarmer> hintWarmer =
        std::make_shared<RecordingShellServices::HintWarmer>(recorder.get());

    ShellServices services() const {
        return {application, recorder, recorder, recorder, recorder,   recorder,
                recorder,    recorder, recorder, recorder, hintWarmer, recorder};
    }
};

} // namespace tarvello::testing
