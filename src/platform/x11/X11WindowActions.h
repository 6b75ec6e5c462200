#pragma once

#include "platform/desktop/Geometry.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tarvello::platform {

class X11DesktopState;

// How an action ended: the state read back shows it done, the window is gone, or the window
// manager did not do it in time.
enum class X11ActionResult { done, gone, unconfirmed };

// Asks the window manager to act on windows and desktops as a pager does (EWMH client messages
// with source indication 2) and waits, up to the timeout, until the state read back shows it
// done; with `wait` false (where the caller hears of the outcome by notification) it only asks.
// A waiting call blocks its caller.
class X11WindowActions final {
public:
    X11WindowActions(std::shared_ptr<X11DesktopState> state, double timeoutSeconds);

    double timeout() const { return timeout_; }

    // Brings the window to the front and gives it the keyboard, on its desktop.
    X11ActionResult activate(xcb_window_t window, bool wait = true);
    // Puts the window above its neighbours without giving it the keyboard.
    X11ActionResult raise(xcb_window_t window);
    X11ActionResult minimize(xcb_window_t window, bool wait = true);
    // Deiconifies the window, leaving the keyboard where it is.
    X11ActionResult restore(xcb_window_t window, bool wait = true);
    // Maximised both ways, or back.
    X11ActionResult setZoomed(xcb_window_t window, bool zoomed);
    // Asks the window manager to close the window; the window may ask its user first, so only
    // the request is confirmed.
    X11ActionResult close(xcb_window_t window);
    // Asks the client itself to close the window (WM_DELETE_WINDOW); false when it does not
    // take that request.
    bool deleteWindow(xcb_window_t window);
    // Moves the visible frame's top left corner to `origin` and makes it `size` (desktop
    // points), either left out to keep it. A zoomed window is unzoomed first.
    X11ActionResult moveAndResize(xcb_window_t window, std::optional<DesktopPoint> origin,
                                  std::optional<Size> size);
    X11ActionResult switchToDesktop(std::uint32_t desktop);
    // Puts every window out of the way to show the desktop, or brings them back when it is
    // shown, as the manager's show-desktop mode does. False when the manager has no such mode.
    bool toggleShowingDesktop();
    // An application's windows: its focused one brought forward, all iconified, or all
    // deiconified (its focused one then activated). False when it has no window to act on or
    // the window manager did not follow.
    bool activateApplication(int processIdentifier, bool wait = true);
    bool hideApplication(int processIdentifier, bool wait = true);
    bool unhideApplication(int processIdentifier, bool wait = true);
    // `desktop` x11AllDesktops puts the window on every desktop.
    X11ActionResult moveToDesktop(xcb_window_t window, std::uint32_t desktop);

private:
    // Asks the window manager to show the desktop, without waiting.
    void askForDesktop(std::uint32_t desktop);
    std::shared_ptr<X11DesktopState> state_;
    double timeout_;
};

} // namespace tarvello::platform
