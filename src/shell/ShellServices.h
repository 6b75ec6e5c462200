#pragma once

#include "foundation/TarvelloRunMode.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/desktop/RunningApplication.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The application object: its activation policy, main menu and termination.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;
    virtual platform::ActivationPolicy activationPolicy() const = 0;
    // False when the system refuses the policy.
    virtual bool setActivationPolicy(platform::ActivationPolicy policy) = 0;
    virtual void removeMainMenu() = 0;
    virtual void terminate() = 0;
    virtual void beep() = 0;
    // The program stays running when its last window closes.
    virtual void disableAutomaticTermination(const std::string& reason) = 0;
    // Brings the program's windows to the front, even while another application is active.
    virtual void activateIgnoringOtherApps() = 0;
};

struct Alert {
    enum class Style { warning, informational, critical };
    Style style = Style::warning;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons{"OK"};

    bool operator==(const Alert&) const = default;
};

// A text field under an alert's texts; it has the keyboard when the alert appears.
struct AlertTextField {
    double width = 240;
    double height = 24;
    std::string placeholder;

    bool operator==(const AlertTextField&) const = default;
};

// How the user ended an alert.
struct AlertResponse {
    // The position of the chosen button in `Alert::buttons`: 0 is the first (the default).
    std::size_t button = 0;
    // What the text field held, when the alert had one.
    std::string text;
};

class AlertPresenter {
public:
    enum class Presentation { modal, sheetOnSettingsWindow };
    using Completion = std::function<void(const AlertResponse&)>;
    virtual ~AlertPresenter() = default;
    // A modal alert answers before this returns. A sheet stays on the settings window, which
    // keeps working behind it, and answers once the user chose; without a shown settings window
    // it runs modally. `completion` may be empty.
    virtual void present(const Alert& alert, Presentation presentation,
                         Completion completion = {}) = 0;
    // The same with a text field, whose text the response carries.
    virtual void presentWithTextField(const Alert& alert, const AlertTextField& field,
                                      Presentation presentation, Completion completion) = 0;
};

// What the shell asks of the Dock launcher.
class DockLauncherControl {
public:
    virtual ~DockLauncherControl() = default;
    virtual bool isResolutionPending() const = 0;
    virtual void cancelPendingResolution() = 0;
    // Completes a pending early focus hand-off to another application; false when none was due.
    virtual bool settleEarlyFocusHandOff() = 0;
    virtual void handleDockActivation(bool armed, bool isReopenEvent) = 0;
    virtual void startClickInterceptor() = 0;
    virtual void stopClickInterceptor() = 0;
    virtual void startExternalFocusTracker() = 0;
    virtual void stopExternalFocusTracker() = 0;
    // Adds or removes the Dock menu's hold on automatic scroll entry under the registry's lock;
    // true when the set of holders went from empty to non-empty or back.
    virtual bool insertDockMenuScrollBoundaryOwner() = 0;
    virtual bool removeDockMenuScrollBoundaryOwner() = 0;
};

// What the shell asks of the Launcher panel.
class LauncherPanelControl {
public:
    virtual ~LauncherPanelControl() = default;
    // A keyboard presentation waits for the Dock anchor.
    virtual bool hasPendingKeyboardDockPresentation() const = 0;
    virtual void cancelPendingKeyboardDockPresentation() = 0;
    // Tested without creating the panel.
    virtual bool isPanelVisible() const = 0;
    virtual void dismiss(bool restorePreviousFocus) = 0;
    virtual void setDockMenuInteractionActive(bool active) = 0;
    // Creates the panel, without showing it, unless that was done before.
    virtual void prewarm() = 0;
    // On that display (the main screen's when none), on the files tab or the last one.
    virtual void presentForAutomation(std::optional<std::uint32_t> displayID, bool filesTab,
                                      bool pinned) = 0;
};

class WorkspaceControl {
public:
    virtual ~WorkspaceControl() = default;
    // Once per process: the bars of every display in Bar mode, and the workspace's observation.
    virtual void startPresentation(TarvelloRunMode mode) = 0;
    virtual void stopPresentation() = 0;
    virtual void applyRunMode(bool isDockLauncherOnly) = 0;
    // Grants or withdraws the workspace's Accessibility permission: its indicators, the Mission
    // Control observation and every bar's permission notice and feature items follow.
    virtual void refreshAccessibilityPermission(bool granted) = 0;
    virtual void refreshInterfaceAppearance() = 0;
};

class SettingsWindowControl {
public:
    virtual ~SettingsWindowControl() = default;
    // Shown and not miniaturised.
    virtual bool isWindowVisible() const = 0;
    virtual void refreshContent() = 0;
    // The preferences, or the setup page while setup is pending.
    virtual void showSettingsWindow() = 0;
    virtual void showInitialSetupContent() = 0;
    virtual void showPreferencesContent() = 0;
    virtual void setSelectedRunMode(std::optional<TarvelloRunMode> mode) = 0;
    // On a later main-queue turn runs `prepare`, then brings the window forward and makes it
    // key.
    virtual void presentWindow(std::function<void()> prepare) = 0;
    virtual void refreshSetupState() = 0;
    // What the setup page's finish button calls; empty clears it.
    virtual void setInitialSetupCompletionHandler(std::function<void(TarvelloRunMode)> handler) = 0;
    // Selects the preferences tab of that name ("general", "bar", "search", "keyboard",
    // "updates", "about") while the window shows the preferences; false otherwise.
    virtual bool selectPreferencesTab(const std::string& name) = 0;
};

// The detail panel above a bar item.
class DetailPanelControl {
public:
    enum class Content { performance, clock, stash };
    virtual ~DetailPanelControl() = default;
    // On the visible bar of that display (the main screen's when none), else on the first
    // visible bar; nothing without a visible bar.
    virtual void present(Content content, std::optional<std::uint32_t> displayID,
                         bool pinnedForAutomation) = 0;
    virtual void presentPerformancePage(std::optional<std::uint32_t> displayID,
                                        bool pinnedForAutomation, PerformanceDetailTab tab) = 0;
};

class ClockPanelControl {
public:
    virtual ~ClockPanelControl() = default;
    // Presents the clock detail on that display's bar; never closes it.
    virtual void presentPanel(std::optional<std::uint32_t> displayID) = 0;
};

// The Dock badge monitor.
class BadgeMonitorControl {
public:
    virtual ~BadgeMonitorControl() = default;
    // A second start asks for one refresh a moment later.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setAccessibilityPermission(bool granted) = 0;
    virtual void setRuntimeActive(bool active) = 0;
};

// Warms up the Accessibility trees of applications that build them lazily.
class HintWarmerControl {
public:
    virtual ~HintWarmerControl() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class DiagnosticsControl {
public:
    virtual ~DiagnosticsControl() = default;
    // Begins or ends the running-session tracking as the user's reporting choice says.
    virtual void applyReportingPreference() = 0;
    // At a clean termination: this run ended as it should.
    virtual void clearRunningSessionMarker() = 0;
};

class KeyboardFocusControl {
public:
    virtual ~KeyboardFocusControl() = default;
    // Re-evaluates automatic scroll entry after its holders changed.
    virtual void disarmAutomaticEntry() = 0;
};

// The shell's neighbours. Each one is there; `inactive()` stands in for subsystems that are not
// running, doing nothing and answering no.
struct ShellServices {
    std::shared_ptr<ApplicationControl> application;
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<DockLauncherControl> dockLauncher;
    std::shared_ptr<LauncherPanelControl> launcherPanel;
    std::shared_ptr<WorkspaceControl> workspace;
    std::shared_ptr<SettingsWindowControl> settingsWindow;
    std::shared_ptr<KeyboardFocusControl> keyboardFocus;
    std::shared_ptr<DetailPanelControl> detailPanel;
    std::shared_ptr<ClockPanelControl> clockPanel;
    std::shared_ptr<BadgeMonitorControl> badgeMonitor;
    std::shared_ptr<HintWarmerControl> hintWarmer;
    std::shared_ptr<DiagnosticsControl> diagnostics;

    static ShellServices inactive();
};

// Lets a settings import apply the reporting choice it wrote, and the program's failure
// reports reach the diagnostics. Once, at launch.
void installProgramDiagnostics();

} // namespace tarvello
