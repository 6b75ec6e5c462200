#include "platform/x11/X11WindowActions.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopState.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace tarvello::platform {

namespace {

// How long a desktop's own focus may take to settle after the manager shows it.
constexpr double desktopFocusSettle = 0.5;

// The requests come from a pager, which window managers take without focus-stealing checks.
constexpr std::uint32_t pagerSource = 2;
constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
// Gravity north-west: the position asked for is the outer frame's top left corner.
constexpr std::uint32_t northWestGravity = 1;
constexpr std::uint32_t moveResizeX = 1u << 8;
constexpr std::uint32_t moveResizeY = 1u << 9;
constexpr std::uint32_t moveResizeWidth = 1u << 10;
constexpr std::uint32_t moveResizeHeight = 1u << 11;
// How long a restore waits for its map to take before asking again.
constexpr double remapIntervalSeconds = 0.25;
// A frame read back within this of the one asked for counts as that one.
constexpr double frameTolerance = 1.5;

bool near(double a, double b) {
    return std::fabs(a - b) <= frameTolerance;
}

} // namespace

X11WindowActions::X11WindowActions(std::shared_ptr<X11DesktopState> state, double timeoutSeconds)
    : state_(std::move(state)), timeout_(timeoutSeconds) {}

namespace {

X11ActionResult
awaited(X11DesktopState& state, xcb_window_t window, double timeout,
        const std::function<bool(const X11ClientWindow&, const X11Snapshot&)>& done) {
    bool gone = false;
    bool held = state.waitFor(
        [&](const X11Snapshot& snapshot) {
            auto* found = snapshot.window(window);
            gone = !found;
            return gone || done(*found, snapshot);
        },
        timeout);
    if (gone) {
        return X11ActionResult::gone;
    }
    if (!held) {
        return X11ActionResult::unconfirmed;
    }
    // What the window manager did along with it (a new frame with a new state) is read too.
    state.synchronize(timeout);
    return X11ActionResult::done;
}

bool exists(X11DesktopState& state, xcb_window_t window) {
    return state.snapshot()->window(window) != nullptr;
}

} // namespace

X11ActionResult X11WindowActions::activate(xcb_window_t window, bool wait) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    auto snapshot = state_->snapshot();
    // Some managers (openbox) only mark a window on another desktop as asking for attention:
    // as pagers do, its desktop is shown first, and the request waits for it.
    auto* target = snapshot->window(window);
    const bool otherDesktop = target && !target->isOnDesktop(snapshot->root.currentDesktop);
    if (otherDesktop && wait) {
        switchToDesktop(*target->desktop);
    } else if (otherDesktop) {
        askForDesktop(*target->desktop);
    }
    auto ask = [&] {
        connection.sendToWindowManager(
            window, connection.ewmh()._NET_ACTIVE_WINDOW,
            {pagerSource, XCB_CURRENT_TIME, state_->snapshot()->root.activeWindow, 0, 0});
    };
    ask();
    if (!wait) {
        return X11ActionResult::done;
    }
    auto isActive = [window](const auto&, const X11Snapshot& shot) {
        return shot.root.activeWindow == window;
    };
    if (otherDesktop) {
        // Showing a desktop, the manager gives the keyboard to a window of it, at times after
        // the request: asked once more, the window keeps it.
        auto first = awaited(*state_, window, std::min(timeout_, desktopFocusSettle), isActive);
        if (first != X11ActionResult::unconfirmed) {
            return first;
        }
        ask();
    }
    return awaited(*state_, window, timeout_, isActive);
}

X11ActionResult X11WindowActions::raise(xcb_window_t window) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    connection.sendToWindowManager(window, connection.ewmh()._NET_RESTACK_WINDOW,
                                   {pagerSource, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE, 0, 0});
    // Above every listed window of its desktop that is not itself kept above the others.
    return awaited(
        *state_, window, timeout_, [window](const auto& target, const X11Snapshot& shot) {
            const auto& stacking = shot.root.stacking;
            auto place = std::find(stacking.begin(), stacking.end(), window);
            return std::none_of(place + (place != stacking.end()), stacking.end(), [&](auto id) {
                auto* above = shot.window(id);
                return above && X11Snapshot::isListed(*above) && shot.isOnScreen(*above) &&
                       !above->fullScreen && above->type == target.type;
            });
        });
}

X11ActionResult X11WindowActions::minimize(xcb_window_t window, bool wait) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    connection.sendToWindowManager(window, connection.atoms().wmChangeState,
                                   {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
    if (!wait) {
        return X11ActionResult::done;
    }
    return awaited(*state_, window, timeout_,
                   [](const auto& target, const auto&) { return target.hidden; });
}

X11ActionResult X11WindowActions::restore(xcb_window_t window, bool wait) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    // An iconic window goes back to normal when it is mapped (ICCCM); the window manager takes
    // the map request.
    auto requestMap = [&] {
        xcb_map_window(state_->connection().xcb(), window);
        state_->connection().flush();
    };
    requestMap();
    if (!wait) {
        return X11ActionResult::done;
    }
    // A window manager may mark a window hidden before it unmaps it; a map that arrives in
    // between finds the window still mapped and is lost, so it is asked for again until the
    // window is back.
    auto backOrGone = [window](const X11Snapshot& snapshot) {
        auto* found = snapshot.window(window);
        return !found || !found->hidden;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_);
    while (!state_->waitFor(backOrGone, remapIntervalSeconds)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return exists(*state_, window) ? X11ActionResult::unconfirmed : X11ActionResult::gone;
        }
        requestMap();
    }
    return awaited(*state_, window, timeout_,
                   [](const auto& target, const auto&) { return !target.hidden; });
}

X11ActionResult X11WindowActions::setZoomed(xcb_window_t window, bool zoomed) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    const auto& ewmh = connection.ewmh();
    connection.sendToWindowManager(window, ewmh._NET_WM_STATE,
                                   {zoomed ? stateAdd : stateRemove,
                                    ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                                    ewmh._NET_WM_STATE_MAXIMIZED_HORZ, pagerSource, 0});
    return awaited(*state_, window, timeout_, [zoomed](const auto& target, const auto&) {
        return zoomed ? target.isMaximized()
                      : !target.maximizedVertically && !target.maximizedHorizontally;
    });
}

X11ActionResult X11WindowActions::close(xcb_window_t window) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    connection.sendToWindowManager(window, connection.ewmh()._NET_CLOSE_WINDOW,
                                   {XCB_CURRENT_TIME, pagerSource, 0, 0, 0});
    return X11ActionResult::done;
}

bool X11WindowActions::deleteWindow(xcb_window_t window) {
    auto snapshot = state_->snapshot();
    auto* target = snapshot->window(window);
    if (!target || !target->acceptsDelete) {
        return false;
    }
    auto& connection = state_->connection();
    connection.sendToClient(window, connection.atoms().wmProtocols,
                            {connection.atoms().wmDeleteWindow, XCB_CURRENT_TIME, 0, 0, 0});
    return true;
}

X11ActionResult X11WindowActions::moveAndResize(xcb_window_t window,
                                                std::optional<DesktopPoint> origin,
                                                std::optional<Size> size) {
    // The frame it starts from must be the one the window has now.
    state_->synchronize(timeout_);
    auto snapshot = state_->snapshot();
    auto* target = snapshot->window(window);
    if (!target) {
        return X11ActionResult::gone;
    }
    if (target->maximizedVertically || target->maximizedHorizontally) {
        if (auto unzoomed = setZoomed(window, false); unzoomed != X11ActionResult::done) {
            return unzoomed;
        }
        snapshot = state_->snapshot();
        target = snapshot->window(window);
        if (!target) {
            return X11ActionResult::gone;
        }
    }
    auto current = snapshot->frameOf(*target);
    DesktopRect wanted{origin ? origin->x : current.x, origin ? origin->y : current.y,
                       size ? size->width : current.width, size ? size->height : current.height};
    const auto& frame = target->frameExtents;
    const auto& shadow = target->gtkFrameExtents;
    // The client's own window: the frame's corner with the shadow added back, the size without
    // the decorations and with the shadow.
    auto root = snapshot->toRoot(wanted);
    double x = root.x - shadow.left;
    double y = root.y - shadow.top;
    double width = root.width - frame.left - frame.right + shadow.left + shadow.right;
    double height = root.height - frame.top - frame.bottom + shadow.top + shadow.bottom;
    if (width < 1 || height < 1) {
        return X11ActionResult::unconfirmed;
    }
    std::uint32_t flags = northWestGravity | (pagerSource << 12);
    flags |= origin ? moveResizeX | moveResizeY : 0;
    flags |= size ? moveResizeWidth | moveResizeHeight : 0;
    auto& connection = state_->connection();
    connection.sendToWindowManager(
        window, connection.ewmh()._NET_MOVERESIZE_WINDOW,
        {flags, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x))),
         static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(y))),
         static_cast<std::uint32_t>(std::lround(width)),
         static_cast<std::uint32_t>(std::lround(height))});
    // Done once the corner is where it was asked to be and the size is the one asked for, or
    // another the window manager answered with (a minimum size, whole character cells).
    return awaited(*state_, window, timeout_, [&](const auto& moved, const X11Snapshot& shot) {
        auto now = shot.frameOf(moved);
        bool placed = !origin || (near(now.x, wanted.x) && near(now.y, wanted.y));
        bool sized = !size || (near(now.width, wanted.width) && near(now.height, wanted.height)) ||
                     now.size() != current.size();
        return placed && sized;
    });
}

void X11WindowActions::askForDesktop(std::uint32_t desktop) {
    auto& connection = state_->connection();
    connection.sendToWindowManager(connection.root(), connection.ewmh()._NET_CURRENT_DESKTOP,
                                   {desktop, XCB_CURRENT_TIME, 0, 0, 0});
}

X11ActionResult X11WindowActions::switchToDesktop(std::uint32_t desktop) {
    if (desktop >= state_->snapshot()->root.desktopCount) {
        return X11ActionResult::gone;
    }
    askForDesktop(desktop);
    bool held = state_->waitFor(
        [desktop](const X11Snapshot& shot) { return shot.root.currentDesktop == desktop; },
        timeout_);
    return held ? X11ActionResult::done : X11ActionResult::unconfirmed;
}

bool X11WindowActions::toggleShowingDesktop() {
    auto& connection = state_->connection();
    auto& ewmh = connection.ewmh();
    auto supportedCookie = xcb_ewmh_get_supported(&ewmh, connection.screenNumber());
    auto showingCookie = xcb_ewmh_get_showing_desktop(&ewmh, connection.screenNumber());
    bool offered = false;
    xcb_ewmh_get_atoms_reply_t supported{};
    if (xcb_ewmh_get_supported_reply(&ewmh, supportedCookie, &supported, nullptr)) {
        auto* end = supported.atoms + supported.atoms_len;
        offered = std::find(supported.atoms, end, ewmh._NET_SHOWING_DESKTOP) != end;
        xcb_ewmh_get_atoms_reply_wipe(&supported);
    }
    std::uint32_t showing = 0; // stays 0 without an answer
    xcb_ewmh_get_showing_desktop_reply(&ewmh, showingCookie, &showing, nullptr);
    if (!offered) {
        return false;
    }
    connection.sendToWindowManager(connection.root(), ewmh._NET_SHOWING_DESKTOP,
                                   {showing != 0 ? 0u : 1u, 0, 0, 0, 0});
    return true;
}

bool X11WindowActions::activateApplication(int processIdentifier, bool wait) {
    auto snapshot = state_->snapshot();
    auto window = snapshot->focusedWindow(processIdentifier);
    if (!window) {
        auto listed = snapshot->listedWindows(processIdentifier);
        if (listed.empty()) {
            return false;
        }
        window = listed.front();
    }
    return activate(*window, wait) == X11ActionResult::done;
}

bool X11WindowActions::hideApplication(int processIdentifier, bool wait) {
    auto listed = state_->snapshot()->listedWindows(processIdentifier);
    bool hidden = !listed.empty();
    if (hidden) {
        state_->requestHidden(processIdentifier, true);
    }
    for (auto window : listed) {
        hidden &= minimize(window, wait) == X11ActionResult::done;
    }
    return hidden;
}

bool X11WindowActions::unhideApplication(int processIdentifier, bool wait) {
    state_->requestHidden(processIdentifier, false);
    auto snapshot = state_->snapshot();
    auto listed = snapshot->listedWindows(processIdentifier);
    if (listed.empty()) {
        return false;
    }
    bool shown = true;
    // Back to front, so the front one ends in front.
    for (auto window = listed.rbegin(); window != listed.rend(); ++window) {
        if (snapshot->window(*window)->hidden) {
            shown &= restore(*window, wait) == X11ActionResult::done;
        }
    }
    return shown && activateApplication(processIdentifier, wait);
}

X11ActionResult X11WindowActions::moveToDesktop(xcb_window_t window, std::uint32_t desktop) {
    if (!exists(*state_, window)) {
        return X11ActionResult::gone;
    }
    auto& connection = state_->connection();
    connection.sendToWindowManager(window, connection.ewmh()._NET_WM_DESKTOP,
                                   {desktop, pagerSource, 0, 0, 0});
    return awaited(*state_, window, timeout_, [desktop](const auto& target, const auto&) {
        return target.desktop == desktop;
    });
}

} // namespace tarvello::platform
