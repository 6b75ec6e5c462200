#include "foundation/WindowGeometry.h"
#include "platform/desktop/WindowServer.h"
#include "tracking/Window.h"

#include <algorithm>

namespace tarvello {

using platform::DisplayDescription;
using platform::Rect;
using platform::WindowServer;

namespace {

// The y-up frame of a screen in the window server's y-down coordinates, against the primary
// screen: the first with its origin at (0, 0), else the first.
Rect topLeftScreenRect(const Rect& frame, const std::vector<DisplayDescription>& screens) {
    auto primary = std::find_if(screens.begin(), screens.end(), [](const auto& screen) {
        return screen.frame.x == 0 && screen.frame.y == 0;
    });
    auto primaryMaxY = (primary != screens.end() ? *primary : screens.front()).frame.maxY();
    return Rect{frame.x, primaryMaxY - frame.maxY(), frame.width, frame.height};
}

std::optional<Rect> sanitized(const Rect& rect) {
    return sanitizedWindowFrame(rect.x, rect.y, rect.width, rect.height);
}

} // namespace

std::optional<Rect> readWindowFrame(std::uint32_t windowID) {
    auto entries =
        WindowServer::current().copyWindowList(platform::WindowListQuery::singleWindow(windowID));
    if (!entries || entries->empty() || !entries->front().bounds) {
        return std::nullopt;
    }
    auto bounds = platform::rectFromBoundsDictionary(*entries->front().bounds);
    return bounds ? sanitized(*bounds) : std::nullopt;
}

double windowFrameIntersectionArea(const Rect& screen, const Rect& frame) {
    auto screenRect = sanitized(screen);
    auto windowRect = sanitized(frame);
    if (!screenRect || !windowRect) {
        return 0;
    }
    auto width = std::min(screenRect->maxX(), windowRect->maxX()) -
                 std::max(screenRect->minX(), windowRect->minX());
    auto height = std::min(screenRect->maxY(), windowRect->maxY()) -
                  std::max(screenRect->minY(), windowRect->minY());
    return width > 0 && height > 0 ? width * height : 0;
}

std::optional<std::uint32_t> displayIDForWindowFrame(const std::optional<Rect>& frame) {
    if (!frame || !sanitized(*frame)) {
        return std::nullopt;
    }
    auto& windowServer = WindowServer::current();
    auto screens = windowServer.displays();
    std::vector<Rect> rects;
    for (const auto& screen : screens) {
        rects.push_back(screen.displayID
                            ? windowServer.displayBounds(*screen.displayID).value_or(Rect{})
                            : topLeftScreenRect(screen.frame, screens));
    }
    platform::Point midpoint{frame->midX(), frame->midY()};
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (rects[index].contains(midpoint)) {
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
    std::vector<std::uint32_t> unique;
    for (auto windowID : windowIDs) {
        if (std::find(unique.begin(), unique.end(), windowID) == unique.end()) {
            unique.push_back(windowID);
        }
    }
    return unique;
}

} // namespace tarvello
