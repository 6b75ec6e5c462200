#pragma once

#include "platform/x11/X11ClientWindow.h"
#include "platform/x11/X11WindowRead.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

class X11Connection;

// Reads the root window's and client windows' properties. Every request of a round is sent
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
    void decode(const X11WindowAnswers& answers, X11ClientWindow& window) const;

    X11Connection& connection_;
    std::string hostName_;
    int ownProcess_;
    std::uint32_t clientMask_; // the part of a window's number the client chose
    std::uint32_t activeWindowReadSequence_ = 0;
    std::set<std::string> rootProblems_; // told at the last read of the root
};

} // namespace tarvello::platform
