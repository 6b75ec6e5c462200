#pragma once

#include "platform/desktop/Geometry.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Left, right, top, bottom, in pixels.
struct X11Extents {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    bool operator==(const X11Extents&) const = default;
};

// Space a dock reserves along the edges of the root window, as _NET_WM_STRUT_PARTIAL gives it:
// left, right, top, bottom, then the start and end of each along its edge.
using X11Strut = std::array<std::uint32_t, 12>;

enum class X11WindowType { normal, dialog, utility, toolbar, menu, splash, dock, desktop, other };

// An ARGB picture as a window hands it over in _NET_WM_ICON: rows top to bottom, each pixel
// 0xAARRGGBB, not premultiplied.
struct X11Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const X11Icon&) const = default;
};

inline constexpr std::uint32_t x11AllDesktops = 0xFFFFFFFF;

// One managed client window as its properties describe it.
struct X11ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    // _NET_WM_PID of a client on this machine.
    std::optional<std::int32_t> processIdentifier;
    std::string instanceName; // WM_CLASS
    std::string className;
    std::optional<std::string> title; // _NET_WM_NAME, else WM_NAME
    // _NET_WM_DESKTOP; x11AllDesktops for every desktop, none while the manager has not said.
    std::optional<std::uint32_t> desktop;
    X11WindowType type = X11WindowType::normal;
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    bool hidden = false; // iconified
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    bool fullScreen = false;
    bool skipTaskbar = false;
    bool acceptsDelete = false; // WM_DELETE_WINDOW among its protocols
    X11Extents frameExtents;    // the window manager's decorations
    X11Extents gtkFrameExtents; // a client-side shadow inside the window
    // The client window in root coordinates, in pixels.
    DesktopRect geometry;
    std::optional<X11Strut> strut;
    std::optional<X11Icon> icon; // read only where the application needs it

    // The frame a person sees: decorations added, a client-side shadow taken off, in pixels.
    DesktopRect visibleFrame() const {
        return {geometry.x - frameExtents.left + gtkFrameExtents.left,
                geometry.y - frameExtents.top + gtkFrameExtents.top,
                geometry.width + frameExtents.left + frameExtents.right - gtkFrameExtents.left -
                    gtkFrameExtents.right,
                geometry.height + frameExtents.top + frameExtents.bottom - gtkFrameExtents.top -
                    gtkFrameExtents.bottom};
    }
    // A window the window manager has not placed yet goes on the desktop shown, and the window
    // list counts it on every Space meanwhile.
    bool isOnDesktop(std::uint32_t current) const {
        return !desktop || *desktop == x11AllDesktops || *desktop == current;
    }
    bool isMaximized() const { return maximizedVertically && maximizedHorizontally; }

    bool operator==(const X11ClientWindow&) const = default;
};

// What the root window says of the managed windows and the desktops.
struct X11RootState {
    std::vector<xcb_window_t> stacking; // bottom to top
    std::uint32_t desktopCount = 1;
    std::uint32_t currentDesktop = 0;
    std::vector<std::string> desktopNames;
    xcb_window_t activeWindow = XCB_WINDOW_NONE;
    // The root window's size in pixels: struts are measured from its edges.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const X11RootState&) const = default;
};

} // namespace tarvello::platform
