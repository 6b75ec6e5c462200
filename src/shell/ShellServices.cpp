#include "shell/ShellServices.h"

#include "diagnostics/TarvelloDiagnostics.h"
#include "foundation/TarvelloSettingsSnapshot.h"
#include "platform/core/Log.h"
#include "shell/SimulatedApplicationControl.h"

namespace tarvello {

namespace {

// Alerts go to the log while no window toolkit presents them. Nobody can answer, so each one
// ends with its last button, the one that changes nothing.
class LoggedAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert& alert, Presentation, Completion completion) override {
        platform::Log::component("Alert", alert.messageText + ": " + alert.informativeText);
        if (completion) {
            completion({alert.buttons.empty() ? 0 : alert.buttons.size() - 1, {}});
        }
    }
    void presentWithTextField(const Alert& alert, const AlertTextField&, Presentation presentation,
                              Completion completion) override {
        present(alert, presentation, std::move(completion));
    }
};

class InactiveDockLauncher final : public DockLauncherControl {
public:
    bool isResolutionPending() const override { return false; }
    void cancelPendingResolution() override {}
    bool settleEarlyFocusHandOff() override { return false; }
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
    void prewarm() override {}
    void presentForAutomation(std::optional<std::uint32_t>, bool, bool) override {}
};

class InactiveWorkspace final : public WorkspaceControl {
public:
    void startPresentation(TarvelloRunMode) override {}
    void stopPresentation() override {}
    void applyRunMode(bool) override {}
    void refreshAccessibilityPermission(bool) override {}
    void refreshInterfaceAppearance() override {}
};

class InactiveSettingsWindow final : public SettingsWindowControl {
public:
    bool isWindowVisible() const override { return false; }
    void refreshContent() override {}
    void showSettingsWindow() override {}
    void showInitialSetupContent() override {}
    void showPreferencesContent() override {}
    void setSelectedRunMode(std::optional<TarvelloRunMode>) override {}
    void presentWindow(std::function<void()>) override {}
    void refreshSetupState() override {}
    void setInitialSetupCompletionHandler(std::function<void(TarvelloRunMode)>) override {}
    bool selectPreferencesTab(const std::string&) override { return false; }
};

class InactiveDetailPanel final : public DetailPanelControl {
public:
    void present(Content, std::optional<std::uint32_t>, bool) override {}
    void presentPerformancePage(std::optional<std::uint32_t>, bool, PerformanceDetailTab) override {
    }
};

class InactiveClockPanel final : public ClockPanelControl {
public:
    void presentPanel(std::optional<std::uint32_t>) override {}
};

class InactiveBadgeMonitor final : public BadgeMonitorControl {
public:
    void start() override {}
    void stop() override {}
    void setAccessibilityPermission(bool) override {}
    void setRuntimeActive(bool) override {}
};

class InactiveHintWarmer final : public HintWarmerControl {
public:
    void start() override {}
    void stop() override {}
};

// The process's one diagnostics reporter.
class SharedDiagnostics final : public DiagnosticsControl {
public:
    void applyReportingPreference() override {
        TarvelloDiagnostics::shared().applyReportingPreference();
    }
    void clearRunningSessionMarker() override {
        TarvelloDiagnostics::shared().clearRunningSessionMarker();
    }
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
        std::make_shared<InactiveKeyboardFocus>(),       std::make_shared<InactiveDetailPanel>(),
        std::make_shared<InactiveClockPanel>(),          std::make_shared<InactiveBadgeMonitor>(),
        std::make_shared<InactiveHintWarmer>(),          std::make_shared<SharedDiagnostics>()};
}

void installProgramDiagnostics() {
    TarvelloDiagnostics::installDebugTelemetryRecorder(
        TarvelloDiagnostics::sharedDebugTelemetryRecorder());
    TarvelloSettings::setReportingPreferenceApplier(
        [] { TarvelloDiagnostics::shared().applyReportingPreference(); });
}

} // namespace tarvello
