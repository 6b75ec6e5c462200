#pragma once

#include "platform/desktop/RunningApplication.h"
#include "platform/x11/X11Snapshot.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvello::platform {

class X11ApplicationRegistry;

// Accessibility element tokens of the X11 desktop: the kind in the high bits, the window in
// the low 32.
namespace X11Element {
inline constexpr std::uint64_t application = 1ull << 40;
inline constexpr std::uint64_t systemWide = 2ull << 40;
inline constexpr std::uint64_t windowKind = 3ull << 40;
inline constexpr std::uint64_t closeButtonKind = 4ull << 40;
inline constexpr std::uint64_t zoomButtonKind = 5ull << 40;
inline constexpr std::uint64_t minimizeButtonKind = 6ull << 40;
inline constexpr std::uint64_t kindMask = 0xFFull << 40;

inline constexpr std::uint64_t window(xcb_window_t id) {
    return windowKind | id;
}
inline constexpr xcb_window_t windowOf(std::uint64_t token) {
    return static_cast<xcb_window_t>(token & 0xFFFFFFFFu);
}
inline constexpr std::uint64_t kindOf(std::uint64_t token) {
    return token & kindMask;
}
} // namespace X11Element

// One change of the desktop in the shape the simulated desktop posts it.
struct X11DesktopEvent {
    enum class Kind {
        accessibility,       // `name` from the element `token` of process `processIdentifier`
        workspace,           // `name` on the workspace's centre, about `application` if any
        runningApplications, // the list of running applications changed
        screens,             // displays' visible frames changed
    };
    Kind kind = Kind::accessibility;
    std::string name;
    int processIdentifier = 0;
    std::uint64_t token = 0;
    RunningApplicationPtr application;
    // For a termination: an application of the same identifier ran before and still runs.
    // What starts after the end is no continuation of it.
    bool othersOfItsIdentifierRun = false;

    bool operator==(const X11DesktopEvent&) const = default;
};

// The events that lead from `before` to `after`, in the order the simulated desktop posts the
// same changes: launches, new windows, changes of windows, closed windows, activation, focus,
// hiding, the current desktop, terminations.
std::vector<X11DesktopEvent> eventsBetween(const X11Snapshot& before, const X11Snapshot& after);

// A change of windows' own properties alone (none came, went or changed hands, the root and
// the other windows stayed), made in `snapshot` itself: each window of `changed` takes its new
// value, and the applications whose windows were iconified or shown again are brought up to
// date. Answers what eventsBetween answers for the same change, at the cost of those windows.
std::vector<X11DesktopEvent> applyWindowChanges(X11Snapshot& snapshot,
                                                std::map<xcb_window_t, X11ClientWindow> changed,
                                                X11ApplicationRegistry& registry);

} // namespace tarvello::platform
