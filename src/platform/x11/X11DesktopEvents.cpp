#include "platform/x11/X11DesktopEvents.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <map>

namespace tarvello::platform {

namespace {

bool isHidden(const X11Snapshot& snapshot, int processIdentifier) {
    auto* application = snapshot.application(processIdentifier);
    return application && application->isHidden;
}

// What docks reserve, which decides the displays' visible frames.
std::map<xcb_window_t, std::pair<X11Strut, DesktopRect>> reservations(const X11Snapshot& shot) {
    std::map<xcb_window_t, std::pair<X11Strut, DesktopRect>> reserved;
    for (const auto& [id, window] : shot.windows) {
        if (window.strut) {
            reserved[id] = {*window.strut, window.geometry};
        }
    }
    return reserved;
}

class Collector {
public:
    Collector(const X11Snapshot& before, const X11Snapshot& after)
        : before_(before), after_(after) {}

    std::vector<X11DesktopEvent> collect() {
        launches();
        windows();
        activation();
        focus();
        hiding();
        desktops();
        terminations();
        if (listChanged_) {
            events_.push_back({X11DesktopEvent::Kind::runningApplications, {}, 0, 0, nullptr});
        }
        if (reservations(before_) != reservations(after_)) {
            events_.push_back({X11DesktopEvent::Kind::screens, {}, 0, 0, nullptr});
        }
        return std::move(events_);
    }

private:
    void accessibility(const char* name, int pid, std::uint64_t token) {
        events_.push_back({X11DesktopEvent::Kind::accessibility, name, pid, token, nullptr});
    }
    void workspace(const char* name, RunningApplicationPtr application) {
        events_.push_back({X11DesktopEvent::Kind::workspace, name, 0, 0, std::move(application)});
    }

    void launches() {
        for (auto pid : after_.launchOrder) {
            if (!before_.application(pid)) {
                workspace(WorkspaceNotifications::didLaunchApplication,
                          after_.application(pid)->running);
                listChanged_ = true;
            }
        }
    }

    void windows() {
        for (const auto& [id, window] : after_.windows) {
            auto pid = *after_.owner(id);
            auto* old = before_.window(id);
            if (!old || before_.owner(id) != pid) {
                accessibility(AXNotification::windowCreated, pid, X11Element::window(id));
                continue;
            }
            auto token = X11Element::window(id);
            if (old->title != window.title) {
                accessibility(AXNotification::titleChanged, pid, token);
            }
            auto was = before_.frameOf(*old);
            auto now = after_.frameOf(window);
            // A move to another desktop is a move too: the window's Spaces are read again.
            if (was.origin() != now.origin() || old->desktop != window.desktop) {
                accessibility(AXNotification::windowMoved, pid, token);
            }
            if (was.size() != now.size()) {
                accessibility(AXNotification::windowResized, pid, token);
            }
            if (old->hidden != window.hidden) {
                accessibility(window.hidden ? AXNotification::windowMiniaturized
                                            : AXNotification::windowDeminiaturized,
                              pid, token);
            }
        }
        for (const auto& [id, window] : before_.windows) {
            auto pid = before_.owner(id);
            if (pid && (!after_.window(id) || after_.owner(id) != pid)) {
                accessibility(AXNotification::uiElementDestroyed, *pid, X11Element::window(id));
            }
        }
    }

    void activation() {
        auto was = before_.activeProcess();
        auto now = after_.activeProcess();
        if (was == now) {
            return;
        }
        if (was && after_.application(*was)) {
            accessibility(AXNotification::applicationDeactivated, *was, X11Element::application);
            workspace(WorkspaceNotifications::didDeactivateApplication,
                      after_.application(*was)->running);
        }
        if (now) {
            accessibility(AXNotification::applicationActivated, *now, X11Element::application);
            workspace(WorkspaceNotifications::didActivateApplication,
                      after_.application(*now)->running);
        }
    }

    void focus() {
        // A launch brings its focused window with it.
        for (const auto& [pid, application] : after_.applications) {
            if (!before_.application(pid)) {
                continue;
            }
            auto was = before_.focusedWindow(pid);
            auto now = after_.focusedWindow(pid);
            if (was == now) {
                continue;
            }
            auto token = now ? X11Element::window(*now) : X11Element::application;
            accessibility(AXNotification::focusedWindowChanged, pid, token);
            accessibility(AXNotification::mainWindowChanged, pid, token);
        }
    }

    void hiding() {
        for (const auto& [pid, application] : after_.applications) {
            if (!before_.application(pid)) {
                continue;
            }
            bool was = isHidden(before_, pid);
            bool now = isHidden(after_, pid);
            if (was == now) {
                continue;
            }
            accessibility(now ? AXNotification::applicationHidden
                              : AXNotification::applicationShown,
                          pid, X11Element::application);
            workspace(now ? WorkspaceNotifications::didHideApplication
                          : WorkspaceNotifications::didUnhideApplication,
                      application.running);
        }
    }

    void desktops() {
        if (before_.root.currentDesktop != after_.root.currentDesktop ||
            before_.root.desktopCount != after_.root.desktopCount) {
            workspace(WorkspaceNotifications::activeSpaceDidChange, nullptr);
        }
    }

    void terminations() {
        for (auto pid : before_.launchOrder) {
            if (!after_.application(pid)) {
                workspace(WorkspaceNotifications::didTerminateApplication,
                          before_.application(pid)->running);
                listChanged_ = true;
            }
        }
    }

    const X11Snapshot& before_;
    const X11Snapshot& after_;
    std::vector<X11DesktopEvent> events_;
    bool listChanged_ = false;
};

} // namespace

std::vector<X11DesktopEvent> eventsBetween(const X11Snapshot& before, const X11Snapshot& after) {
    return Collector(before, after).collect();
}

} // namespace tarvello::platform
