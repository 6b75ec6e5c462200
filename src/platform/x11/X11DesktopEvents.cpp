#include "platform/x11/X11DesktopEvents.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11Applications.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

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

void addAccessibility(std::vector<X11DesktopEvent>& events, const char* name, int pid,
                      std::uint64_t token) {
    events.push_back({X11DesktopEvent::Kind::accessibility, name, pid, token, nullptr});
}

void addWorkspace(std::vector<X11DesktopEvent>& events, const char* name,
                  RunningApplicationPtr application) {
    events.push_back({X11DesktopEvent::Kind::workspace, name, 0, 0, std::move(application)});
}

// A window that stayed with its process: its title, frame, desktop and iconified state.
void addWindowChanges(std::vector<X11DesktopEvent>& events, int pid, const X11Snapshot& before,
                      const X11ClientWindow& old, const X11Snapshot& after,
                      const X11ClientWindow& window) {
    auto token = X11Element::window(window.id);
    if (old.title != window.title) {
        addAccessibility(events, AXNotification::titleChanged, pid, token);
    }
    auto was = before.frameOf(old);
    auto now = after.frameOf(window);
    // A move to another desktop is a move too: the window's Spaces are read again.
    if (was.origin() != now.origin() || old.desktop != window.desktop) {
        addAccessibility(events, AXNotification::windowMoved, pid, token);
    }
    if (was.size() != now.size()) {
        addAccessibility(events, AXNotification::windowResized, pid, token);
    }
    if (old.hidden != window.hidden) {
        addAccessibility(events,
                         window.hidden ? AXNotification::windowMiniaturized
                                       : AXNotification::windowDeminiaturized,
                         pid, token);
    }
}

void addFocusChange(std::vector<X11DesktopEvent>& events, int pid, std::optional<xcb_window_t> was,
                    std::optional<xcb_window_t> now) {
    if (was == now) {
        return;
    }
    auto token = now ? X11Element::window(*now) : X11Element::application;
    addAccessibility(events, AXNotification::focusedWindowChanged, pid, token);
    addAccessibility(events, AXNotification::mainWindowChanged, pid, token);
}

void addHidingChange(std::vector<X11DesktopEvent>& events, const X11Application& application,
                     bool was) {
    if (was == application.isHidden) {
        return;
    }
    auto pid = application.processIdentifier;
    addAccessibility(events,
                     application.isHidden ? AXNotification::applicationHidden
                                          : AXNotification::applicationShown,
                     pid, X11Element::application);
    addWorkspace(events,
                 application.isHidden ? WorkspaceNotifications::didHideApplication
                                      : WorkspaceNotifications::didUnhideApplication,
                 application.running);
}

// Whether what a dock reserves changed with its window.
bool reservationChanged(const X11ClientWindow& old, const X11ClientWindow& window) {
    return (old.strut || window.strut) &&
           (old.strut != window.strut || old.geometry != window.geometry);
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
        addAccessibility(events_, name, pid, token);
    }
    void workspace(const char* name, RunningApplicationPtr application) {
        addWorkspace(events_, name, std::move(application));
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
            addWindowChanges(events_, pid, before_, *old, after_, window);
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
            addFocusChange(events_, pid, before_.focusedWindow(pid), after_.focusedWindow(pid));
        }
    }

    void hiding() {
        for (const auto& [pid, application] : after_.applications) {
            if (!before_.application(pid)) {
                continue;
            }
            addHidingChange(events_, application, isHidden(before_, pid));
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
                const auto& running = before_.application(pid)->running;
                workspace(WorkspaceNotifications::didTerminateApplication, running);
                events_.back().othersOfItsIdentifierRun = othersRun(pid, *running);
                listChanged_ = true;
            }
        }
    }

    // Another application of its identifier that ran before `ended` ended and still runs.
    bool othersRun(int ended, const RunningApplication& running) const {
        auto identifier = running.bundleIdentifier();
        if (!identifier) {
            return false;
        }
        for (const auto& [pid, application] : after_.applications) {
            if (pid != ended && before_.application(pid) &&
                application.running->bundleIdentifier() == identifier) {
                return true;
            }
        }
        return false;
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

std::vector<X11DesktopEvent> applyWindowChanges(X11Snapshot& snapshot,
                                                std::map<xcb_window_t, X11ClientWindow> changed,
                                                X11ApplicationRegistry& registry) {
    // Only windows iconified or shown again move an application's focus or hide it.
    std::map<int, std::pair<std::optional<xcb_window_t>, bool>> touched;
    for (const auto& [id, window] : changed) {
        const auto& old = snapshot.windows.at(id);
        if (old.hidden != window.hidden) {
            auto pid = snapshot.owners.at(id);
            touched.try_emplace(pid, snapshot.focusedWindow(pid), isHidden(snapshot, pid));
        }
    }
    std::vector<X11DesktopEvent> events;
    bool reserved = false;
    for (auto& [id, window] : changed) {
        auto& slot = snapshot.windows.at(id);
        auto old = std::exchange(slot, std::move(window));
        addWindowChanges(events, snapshot.owners.at(id), snapshot, old, snapshot, slot);
        reserved |= reservationChanged(old, slot);
    }
    for (const auto& entry : touched) {
        registry.refresh(snapshot, entry.first);
    }
    for (const auto& [pid, was] : touched) {
        addFocusChange(events, pid, was.first, snapshot.focusedWindow(pid));
    }
    for (const auto& [pid, was] : touched) {
        addHidingChange(events, snapshot.applications.at(pid), was.second);
    }
    if (reserved) {
        events.push_back({X11DesktopEvent::Kind::screens, {}, 0, 0, nullptr});
    }
    return events;
}

} // namespace tarvello::platform
