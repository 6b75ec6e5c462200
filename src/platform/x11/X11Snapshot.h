#pragma once

#include "platform/desktop/RunningApplication.h"
#include "platform/x11/X11ClientWindow.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One running application: the windows of one process, or of one WM_CLASS instance where the
// windows name no process.
struct X11Application {
    int processIdentifier = 0;
    // No process of its own is known: the identifier stands in for one.
    bool isStandIn = false;
    std::string key;
    RunningApplicationPtr running;
    // The window it had in front last, for its focused and main window while it is inactive.
    xcb_window_t lastActiveWindow = XCB_WINDOW_NONE;
    // Hidden: the program hid it and its windows are all iconified. Windows a person iconifies
    // leave it shown, as minimised windows of a shown application.
    bool isHidden = false;
    // The listed window whose picture was last looked at for an icon: a newly listed one is
    // looked at too while the application has none.
    xcb_window_t iconLookedAt = XCB_WINDOW_NONE;
};

// One screen's part of the root window and of the desktop. The toolkit keeps a screen's corner
// where the root has it and divides only its size by the scale, so with two screens at a scale
// other than 1 no single origin and scale maps the root onto the desktop.
struct X11ScreenPlace {
    DesktopRect pixels; // in the root window
    DesktopRect points; // on the desktop
    double scale = 1;
};

// The window manager's state at one moment, as one consistent read made it. Shared read-only
// between threads; a change makes a new one.
struct X11Snapshot {
    X11RootState root;
    std::map<xcb_window_t, X11ClientWindow> windows;
    std::map<xcb_window_t, int> owners; // window to process identifier
    std::map<int, X11Application> applications;
    std::vector<int> launchOrder;
    // Root pixels to desktop points, screen by screen; none: the same numbers.
    std::vector<X11ScreenPlace> screens;

    const X11ClientWindow* window(xcb_window_t id) const {
        auto found = windows.find(id);
        return found == windows.end() ? nullptr : &found->second;
    }
    const X11Application* application(int processIdentifier) const {
        auto found = applications.find(processIdentifier);
        return found == applications.end() ? nullptr : &found->second;
    }
    std::optional<int> owner(xcb_window_t id) const {
        auto found = owners.find(id);
        return found == owners.end() ? std::nullopt : std::optional(found->second);
    }
    // Managed windows front to back.
    std::vector<xcb_window_t> frontToBack() const {
        return {root.stacking.rbegin(), root.stacking.rend()};
    }
    std::optional<int> activeProcess() const { return owner(root.activeWindow); }

    // A window a task bar lists: an application's own window, not a dock, desktop, menu or
    // splash, and not asking to be left out.
    static bool isListed(const X11ClientWindow& window) {
        switch (window.type) {
        case X11WindowType::dock:
        case X11WindowType::desktop:
        case X11WindowType::menu:
        case X11WindowType::splash:
            return false;
        default:
            return true;
        }
    }
    bool isOnCurrentDesktop(const X11ClientWindow& window) const {
        return window.isOnDesktop(root.currentDesktop);
    }
    bool isOnScreen(const X11ClientWindow& window) const {
        return !window.hidden && isOnCurrentDesktop(window);
    }
    // The application's windows a task bar lists, front to back.
    std::vector<xcb_window_t> listedWindows(int processIdentifier) const;
    // Its focused (and main) window: the active one while it is active, else the one it had in
    // front last, else its frontmost window that is not iconified, on any desktop.
    std::optional<xcb_window_t> focusedWindow(int processIdentifier) const;

    // A place in the root by the screen that holds it (a rectangle by its centre), or the nearest.
    DesktopPoint toDesktop(DesktopPoint pixel) const;
    DesktopRect toDesktop(const DesktopRect& pixels) const;
    // A place on the desktop by the screen that holds it, or the nearest.
    DesktopPoint toRoot(DesktopPoint point) const;
    DesktopRect toRoot(const DesktopRect& points) const;
    // The visible frame in desktop points.
    DesktopRect frameOf(const X11ClientWindow& window) const {
        return toDesktop(window.visibleFrame());
    }
};

} // namespace tarvello::platform
