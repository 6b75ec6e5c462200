#include "platform/x11/X11Snapshot.h"

#include <algorithm>

namespace tarvello::platform {

std::vector<xcb_window_t> X11Snapshot::listedWindows(int processIdentifier) const {
    std::vector<xcb_window_t> listed;
    for (auto id : frontToBack()) {
        auto* found = window(id);
        if (found && isListed(*found) && owner(id) == processIdentifier) {
            listed.push_back(id);
        }
    }
    return listed;
}

std::optional<xcb_window_t> X11Snapshot::focusedWindow(int processIdentifier) const {
    auto* application = this->application(processIdentifier);
    if (!application) {
        return std::nullopt;
    }
    auto listed = listedWindows(processIdentifier);
    auto isOwn = [&](xcb_window_t id) {
        return id != XCB_WINDOW_NONE && std::find(listed.begin(), listed.end(), id) != listed.end();
    };
    if (activeProcess() == processIdentifier && isOwn(root.activeWindow)) {
        return root.activeWindow;
    }
    if (isOwn(application->lastActiveWindow) && !window(application->lastActiveWindow)->hidden) {
        return application->lastActiveWindow;
    }
    // Whichever desktop is shown: showing another does not move an application's focus.
    for (auto id : listed) {
        if (!window(id)->hidden) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
