#include "foundation/WindowGeometry.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/Window.h"
#include "workspace/core/OrderedUnique.h"

#include <algorithm>

namespace tarvello {

using platform::DesktopRect;
using platform::DisplayDescription;
using platform::WindowServer;

namespace {

// A screen's frame in the window server's coordinates, flipped about the primary screen: the
// first with its origin at (0, 0), else the first.
DesktopRect desktopFrame(const platform::ScreenRect& frame,
                         const std::vector<DisplayDescription>& screens) {
    auto primary = std::find_if(screens.begin(), screens.end(), [](const auto& screen) {
        return screen.frame.x == 0 && screen.frame.y == 0;
    });
    auto primaryHeight = (primary != screens.end() ? *primary : screens.front()).frame.maxY();
    return platform::toDesktopSpace(frame, primaryHeight);
}

std::optional<DesktopRect> sanitized(const DesktopRect& rect) {
    return sanitizedWindowFrame(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

std::optional<DesktopRect> readWindowFrame(std::uint32_t windowID) {
    auto entries =
        WindowServer::current().copyWindowList(platform::WindowListQuery::singleWindow(windowID));
    if (!entries || entries->empty() || !entries->front().bounds) {
        return std::nullopt;
    }
    auto bounds = platform::rectFromBoundsDictionary(*entries->front().bounds);
    return bounds ? sanitized(*bounds) : std::nullopt;
}

WindowGeometryRead readWindowGeometry(std::uint32_t windowID) {
    WindowGeometryRead read;
    read.frame = readWindowFrame(windowID);
    read.displayID = read.frame ? displayIDForWindowFrame(read.frame) : std::nullopt;
    auto& windowServer = WindowServer::current();
    for (const auto& screen : windowServer.displays()) {
        if (screen.displayID) {
            read.displayBounds.emplace_back(
                *screen.displayID,
                windowServer.displayBounds(*screen.displayID).value_or(screen.bounds));
        }
    }
    return read;
}

std::optional<DesktopRect>
WindowGeometryRead::boundsOf(std::optional<std::uint32_t> display) const {
    auto found = std::find_if(displayBounds.begin(), displayBounds.end(),
                              [&](const auto& entry) { return entry.first == display; });
    return found != displayBounds.end() ? std::optional(found->second) : std::nullopt;
}

double windowFrameIntersectionArea(const DesktopRect& screen, const DesktopRect& frame) {
    auto screenRect = sanitized(screen);
    auto windowRect = sanitized(frame);
    return screenRect && windowRect ? screenRect->intersectionArea(*windowRect) : 0;
}

std::optional<std::uint32_t> displayIDForWindowFrame(const std::optional<DesktopRect>& frame) {
    if (!frame || !sanitized(*frame)) {
        return std::nullopt;
    }
    auto& windowServer = WindowServer::current();
    auto screens = windowServer.displays();
    std::vector<DesktopRect> rects;
    for (const auto& screen : screens) {
        rects.push_back(screen.displayID
                            ? windowServer.displayBounds(*screen.displayID).value_or(DesktopRect{})
                            : desktopFrame(screen.frame, screens));
    }
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (rects[index].contains(frame->center())) {
            return screens[index].displayID;
        }
    }
    std::optional<std::uint32_t> best;
    double bestArea = 0;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (!screens[index].displayID) {
            continue;
        }
        auto area = windowFrameIntersectionArea(rects[index], *frame);
        if (area > bestArea) {
            best = screens[index].displayID;
            bestArea = area;
        }
    }
    return best;
}

std::vector<std::uint32_t> orderedUniqueWindowIDs(const std::vector<std::uint32_t>& windowIDs) {
    return orderedUnique(windowIDs);
}

} // namespace tarvello
