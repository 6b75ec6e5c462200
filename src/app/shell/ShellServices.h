#pragma once

#include "platform/desktop/RunningApplication.h"

#include <memory>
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

class AlertPresenter {
public:
    enum class Presentation { modal, sheetOnSettingsWindow };
    virtual ~AlertPresenter() = default;
    virtual void present(const Alert& alert, Presentation presentation) = 0;
};

// What the shell asks of the Dock launcher.
class DockLauncherControl {
public:
    virtual ~DockLauncherControl() = default;
    virtual bool isResolutionPending() const = 0;
    virtual void cancelPendingResolution() = 0;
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
};

class WorkspaceControl {
public:
    virtual ~WorkspaceControl() = default;
    virtual void applyRunMode(bool isDockLauncherOnly) = 0;
};

class SettingsWindowControl {
public:
    virtual ~SettingsWindowControl() = default;
    virtual bool isWindowVisible() const = 0;
    virtual void refreshContent() = 0;
    virtual void showSettingsWindow() = 0;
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

    static ShellServices inactive();
};

} // namespace tarvello
