#pragma once

#include "platform/x11/X11ClientWindow.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

class X11Connection;

// What to read of a client window, as bits.
namespace X11Field {
inline constexpr unsigned title = 1u << 0;
inline constexpr unsigned state = 1u << 1;
inline constexpr unsigned desktop = 1u << 2;
inline constexpr unsigned identity = 1u << 3; // _NET_WM_PID, WM_CLASS, WM_CLIENT_MACHINE
inline constexpr unsigned type = 1u << 4;     // _NET_WM_WINDOW_TYPE, WM_TRANSIENT_FOR
inline constexpr unsigned extents = 1u << 5;  // _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS
inline constexpr unsigned strut = 1u << 6;
inline constexpr unsigned geometry = 1u << 7;
inline constexpr unsigned protocols = 1u << 8;
inline constexpr unsigned icon = 1u << 9;
// Everything but the icon, which is read only where no desktop entry gives one.
inline constexpr unsigned all = (1u << 9) - 1;
} // namespace X11Field

// Reads the root window's and client windows' properties. Every request of a read is sent
// before the first answer is awaited. Malformed values are left out, with a log line.
class X11WindowReader final {
public:
    explicit X11WindowReader(X11Connection& connection);

    // None once the connection is broken.
    std::optional<X11RootState> readRoot();
    // The root's active window alone; none once the connection is broken.
    std::optional<xcb_window_t> readActiveWindow();
    // The sequence number of the last request for the active window: an event the server sent
    // before it answered carries a lower one.
    std::uint32_t activeWindowReadSequence() const { return activeWindowReadSequence_; }

    // Reads the asked fields of each window into `windows` (a window not yet there is added).
    // Windows the server no longer knows are taken out and listed in the answer. A read of every
    // field first listens to the window's property and structure changes, so no change after
    // it goes unheard; a window that could not be listened to counts as gone even if its reads
    // answer: its number may already belong to a newer window whose changes would go unheard.
    std::vector<xcb_window_t> readWindows(const std::map<xcb_window_t, unsigned>& fields,
                                          std::map<xcb_window_t, X11ClientWindow>& windows);

    // The property that a change of `atom` on a client window asks to read again; 0 for none.
    unsigned fieldOfProperty(xcb_atom_t atom) const;

private:
    struct Pending;
    void request(Pending& pending, xcb_window_t window, unsigned fields);
    bool collect(Pending& pending, X11ClientWindow& window);

    X11Connection& connection_;
    std::string hostName_;
    std::uint32_t activeWindowReadSequence_ = 0;
};

} // namespace tarvello::platform
