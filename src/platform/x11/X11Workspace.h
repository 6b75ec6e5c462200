#pragma once

#include "platform/desktop/Workspace.h"
#include "platform/x11/X11DesktopEvents.h"

#include <memory>

namespace tarvello::platform {

class X11DesktopState;
class X11WindowActions;

// The running applications of the X11 session: one per process that owns managed windows (see
// X11ApplicationRegistry), launched when its first window appears and terminated with its last.
// Hiding an application iconifies its windows; asking it to quit asks each of its windows to
// close (WM_DELETE_WINDOW).
class X11Workspace final : public Workspace {
public:
    X11Workspace(std::shared_ptr<X11DesktopState> state, std::shared_ptr<X11WindowActions> actions);

    std::vector<RunningApplicationPtr> runningApplications() override;
    RunningApplicationPtr frontmostApplication() override;
    RunningApplicationPtr runningApplication(int processIdentifier) override;
    NotificationCenter& notificationCenter() override { return center_; }
    ObserverToken observeRunningApplications(std::function<void()> handler) override;
    // An entry by its desktop file id; the other desktop's own tools by this desktop's usual
    // ones (see standInDesktopEntry).
    std::optional<URL> urlForApplication(const std::string& bundleIdentifier) override;
    // The desktop entry at the location, started through GIO; any other location is no
    // application here.
    void openApplication(const URL& location, OpenApplicationCompletion completion) override;
    bool activateApplication(int processIdentifier, ApplicationActivationOptions options) override;
    std::optional<int> processIdentifierForProcessSerialNumber(std::uint32_t high,
                                                               std::uint32_t low) override;
    bool sendSignal(int processIdentifier, int signal) override;
    bool activateApplication(const RunningApplication& application) override;
    bool hideApplication(int processIdentifier) override;
    bool unhideApplication(int processIdentifier) override;
    bool terminateApplication(int processIdentifier) override;

    // Main thread: posts a workspace event.
    void deliver(const X11DesktopEvent& event);

private:
    std::shared_ptr<X11DesktopState> state_;
    std::shared_ptr<X11WindowActions> actions_;
    NotificationCenter center_;
    NotificationCenter listCenter_;
};

} // namespace tarvello::platform
