#pragma once

#include "platform/desktop/Desktop.h"
#include "platform/x11/X11Applications.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::platform {

class DisplayMirrorTarget;
class X11Accessibility;
class X11AtSpiAccessibility;
class X11DesktopState;
class X11Displays;
class X11WindowActions;
class X11WindowCapture;
class X11WindowServer;
class X11Workspace;
class X11AbsentDock;
class X11AttentionWatch;
class X11BadgeDock;
class LauncherEntryBadges;
class X11EventPoster;
class X11EventTaps;
class X11InputSources;
class X11InputStream;
struct X11DesktopEvent;

// The user's own X11 session behind the desktop interfaces: windows, desktops and running
// applications from the window manager's hints (EWMH), window pictures from Composite, the
// window half of accessibility, other applications' controls from the accessibility bus, the
// keys of every application and synthetic input (XInput2, XTest), the keyboard layouts (XKB).
// It has no Dock; the badges applications announce on the session bus answer the Dock's badge
// reads. Where the server lacks the input extensions, input sources, taps and
// synthetic input come from `others`.
class X11Desktop final : public Desktop {
public:
    struct Options {
        std::string displayName{}; // empty: $DISPLAY
        // How long an action waits for the window manager to do it.
        double actionTimeout = 2.0;
        X11ApplicationDescriber describe{}; // empty: the standard describer
        std::shared_ptr<Desktop> others{};  // none: those services are missing
        // Where the accessibility bus is looked up; empty: the user's session bus.
        std::string sessionBusAddress{};
        // How long the opening waits for a window manager that keeps the hints to start.
        double windowManagerWait = 0;
    };

    // None, with the reason in `error`, when no X server answers or no window manager that keeps
    // the hints runs on it, nor starts within `windowManagerWait`.
    static std::shared_ptr<X11Desktop> open(Options options, std::string* error = nullptr);
    ~X11Desktop() override;

    Accessibility& accessibility() override;
    // Starts the connection to the accessibility bus behind the program's start, so that no
    // question on the main thread waits for it.
    void connectAccessibilityBus();
    WindowServer& windowServer() override;
    Workspace& workspace() override;
    DockService& dock() override;
    InputSources& inputSources() override;
    EventTaps& eventTaps() override;
    EventPoster& eventPoster() override;
    NotificationCenter& distributedNotificationCenter() override;
    std::shared_ptr<UserDefaults> systemPreferenceDomain(const std::string& name) override;
    // Other programs' preferences are read from and written to the same place: `others`.
    void setSystemPreferenceValue(const std::string& domain, const std::string& key,
                                  const std::optional<PropertyValue>& value) override;

    // Where the window toolkit's mirror hands the real screens.
    DisplayMirrorTarget& displayTarget();
    const std::shared_ptr<X11WindowCapture>& windowCapture() const { return capture_; }
    X11WindowActions& actions() { return *actions_; }
    X11DesktopState& state() { return *state_; }
    // Runs on the main queue once if the X server goes away.
    void setConnectionLostHandler(std::function<void()> handler);

private:
    struct Token {};

public:
    X11Desktop(Token, Options options, std::shared_ptr<X11DesktopState> state);

private:
    Desktop& others(const char* service);
    void startInput();
    void startBadges();
    void badgesOfEndedApplications(const std::vector<X11DesktopEvent>& events);

    Options options_;
    std::shared_ptr<X11DesktopState> state_;
    std::shared_ptr<X11Displays> displays_;
    std::shared_ptr<X11WindowActions> actions_;
    std::unique_ptr<X11WindowServer> windowServer_;
    std::unique_ptr<X11Accessibility> accessibility_;
    std::unique_ptr<X11AtSpiAccessibility> controls_;
    std::shared_ptr<X11BadgeDock> badgeDock_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11AbsentDock> dock_;
    std::unique_ptr<LauncherEntryBadges> badges_;
    std::unique_ptr<X11AttentionWatch> attention_;
    std::shared_ptr<X11WindowCapture> capture_;
    std::shared_ptr<NotificationCenter> distributedCenter_;
    std::shared_ptr<X11InputStream> input_;
    std::unique_ptr<X11InputSources> inputSources_;
    std::shared_ptr<X11EventTaps> eventTaps_;
    std::unique_ptr<X11EventPoster> eventPoster_;
};

} // namespace tarvello::platform
