#include "platform/x11/X11Snapshot.h"

#include <algorithm>
#include <cmath>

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

namespace {

// How far a point lies from a rectangle; 0 inside it.
double distance(const DesktopRect& rect, DesktopPoint point) {
    double dx = std::max({rect.minX() - point.x, 0.0, point.x - rect.maxX()});
    double dy = std::max({rect.minY() - point.y, 0.0, point.y - rect.maxY()});
    return std::hypot(dx, dy);
}

// The screen whose `part` holds the point, else the nearest; null without screens.
const X11ScreenPlace* screenAt(const std::vector<X11ScreenPlace>& screens, DesktopPoint point,
                               DesktopRect X11ScreenPlace::*part) {
    const X11ScreenPlace* nearest = nullptr;
    double nearestDistance = 0;
    for (const auto& screen : screens) {
        auto away = distance(screen.*part, point);
        if (!nearest || away < nearestDistance) {
            nearest = &screen;
            nearestDistance = away;
        }
    }
    return nearest;
}

DesktopPoint mapped(DesktopPoint point, const DesktopRect& from, const DesktopRect& to,
                    double scale) {
    return {to.x + (point.x - from.x) * scale, to.y + (point.y - from.y) * scale};
}

} // namespace

DesktopPoint X11Snapshot::toDesktop(DesktopPoint pixel) const {
    auto* screen = screenAt(screens, pixel, &X11ScreenPlace::pixels);
    return screen ? mapped(pixel, screen->pixels, screen->points, 1 / screen->scale) : pixel;
}

DesktopRect X11Snapshot::toDesktop(const DesktopRect& pixels) const {
    auto* screen = screenAt(screens, pixels.center(), &X11ScreenPlace::pixels);
    if (!screen) {
        return pixels;
    }
    auto origin = mapped(pixels.origin(), screen->pixels, screen->points, 1 / screen->scale);
    return {origin.x, origin.y, pixels.width / screen->scale, pixels.height / screen->scale};
}

DesktopPoint X11Snapshot::toRoot(DesktopPoint point) const {
    auto* screen = screenAt(screens, point, &X11ScreenPlace::points);
    return screen ? mapped(point, screen->points, screen->pixels, screen->scale) : point;
}

DesktopRect X11Snapshot::toRoot(const DesktopRect& points) const {
    auto* screen = screenAt(screens, points.center(), &X11ScreenPlace::points);
    if (!screen) {
        return points;
    }
    auto origin = mapped(points.origin(), screen->points, screen->pixels, screen->scale);
    return {origin.x, origin.y, points.width * screen->scale, points.height * screen->scale};
}

} // namespace tarvello::platform
