#include "keyboard/layers/WindowPlacementGeometry.h"

#include "keyboard/layers/ScrollTargetRules.h"
#include "workspace/core/SpaceReaders.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

using platform::DisplayDescription;
using platform::ScreenRect;
namespace G = WindowPlacementGeometry;

// lo wins when the bounds cross.
double clamp(double value, double lo, double hi) {
    return lo > hi ? lo : std::min(hi, std::max(lo, value));
}

struct Grid {
    int columns;
    int rows;
    int column;
    int row;
    int span = 1;
};

ScreenRect tile(const ScreenRect& u, double gap, Grid grid) {
    double cellWidth = (u.width - (grid.columns - 1) * gap) / grid.columns;
    double cellHeight = (u.height - (grid.rows - 1) * gap) / grid.rows;
    return {u.minX() + grid.column * (cellWidth + gap),
            u.maxY() - grid.row * (cellHeight + gap) - cellHeight,
            grid.span * cellWidth + (grid.span - 1) * gap, cellHeight};
}

ScreenRect centred(const ScreenRect& u, double width, double height) {
    return {u.midX() - width / 2, u.midY() - height / 2, width, height};
}

double minimumWidthIn(const ScreenRect& u) {
    return std::min(u.width, G::minimumWidth);
}

double minimumHeightIn(const ScreenRect& u) {
    return std::min(u.height, G::minimumHeight);
}

// One edge moves by `delta` (outward positive); the opposite edge and the other dimension stay.
ScreenRect movedEdge(int edge, double delta, const ScreenRect& c, const ScreenRect& u) {
    switch (edge) {
    case 0: {
        double left = clamp(c.minX() - delta, u.minX(), c.maxX() - minimumWidthIn(u));
        return {left, c.minY(), c.maxX() - left, c.height};
    }
    case 1: {
        double right = clamp(c.maxX() + delta, c.minX() + minimumWidthIn(u), u.maxX());
        return {c.minX(), c.minY(), right - c.minX(), c.height};
    }
    case 2: {
        double top = clamp(c.maxY() + delta, c.minY() + minimumHeightIn(u), u.maxY());
        return {c.minX(), c.minY(), c.width, top - c.minY()};
    }
    default: {
        double bottom = clamp(c.minY() - delta, u.minY(), c.maxY() - minimumHeightIn(u));
        return {c.minX(), bottom, c.width, c.maxY() - bottom};
    }
    }
}

ScreenRect moved(const ScreenRect& c, double dx, double dy) {
    return {c.x + dx, c.y + dy, c.width, c.height};
}

bool isSameScreen(const DisplayDescription& a, const DisplayDescription& b) {
    return a.displayID == b.displayID && a.frame == b.frame;
}

} // namespace

bool tiledWindowMarginsEnabled() {
    return readTiledWindowMarginsEnabled();
}

ScreenRect usableFrame(const DisplayDescription& display, bool tiledWindowMargins) {
    auto usable = display.visibleFrame;
    double floor = display.frame.minY() + G::barBand;
    if (usable.minY() < floor) {
        usable.height -= floor - usable.minY();
        usable.y = floor;
    }
    if (tiledWindowMargins) {
        usable = {usable.x + G::marginInset, usable.y + G::marginInset,
                  usable.width - 2 * G::marginInset, usable.height - 2 * G::marginInset};
    }
    return usable;
}

ScreenRect usableFrame(const DisplayDescription& display) {
    return usableFrame(display, tiledWindowMarginsEnabled());
}

std::optional<std::size_t> displayHoldingFrame(const ScreenRect& frame,
                                               const std::vector<DisplayDescription>& displays) {
    for (std::size_t index = 0; index < displays.size(); ++index) {
        if (displays[index].frame.contains(frame.center())) {
            return index;
        }
    }
    for (std::size_t index = 0; index < displays.size(); ++index) {
        if (displays[index].frame.intersectionArea(frame) > 0) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> screenForWindowFrame(const ScreenRect& frame,
                                                const std::vector<DisplayDescription>& screens) {
    if (auto held = displayHoldingFrame(frame, screens)) {
        return held;
    }
    if (screens.empty()) {
        return std::nullopt;
    }
    return 0;
}

ScreenRect computeWindowCommandFrame(WindowPlacement placement, const ScreenRect& c,
                                     const ScreenRect& u, double g) {
    switch (placement) {
    case 0:
        return u;
    case 2:
        return tile(u, g, {2, 1, 0, 0});
    case 3:
        return tile(u, g, {2, 1, 1, 0});
    case 4:
        return tile(u, g, {1, 2, 0, 0});
    case 5:
        return tile(u, g, {1, 2, 0, 1});
    case 6:
        return tile(u, g, {2, 2, 0, 0});
    case 7:
        return tile(u, g, {2, 2, 1, 0});
    case 8:
        return tile(u, g, {2, 2, 0, 1});
    case 9:
        return tile(u, g, {2, 2, 1, 1});
    case 10:
        return tile(u, g, {3, 1, 0, 0});
    case 11:
        return tile(u, g, {3, 1, 1, 0});
    case 12:
        return tile(u, g, {3, 1, 2, 0});
    case 13:
        return tile(u, g, {3, 1, 0, 0, 2});
    case 14: {
        auto width = tile(u, g, {3, 1, 0, 0, 2}).width;
        return {u.midX() - width / 2, u.minY(), width, u.height};
    }
    case 15:
        return tile(u, g, {3, 1, 1, 0, 2});
    case 16:
        return fitWindowFrameIntoScreen(moved(c, -G::nudgeStep, 0), u);
    case 17:
        return fitWindowFrameIntoScreen(moved(c, G::nudgeStep, 0), u);
    case 18:
        return fitWindowFrameIntoScreen(moved(c, 0, G::nudgeStep), u);
    case 19:
        return fitWindowFrameIntoScreen(moved(c, 0, -G::nudgeStep), u);
    case 20:
        return resizeWindowFrameAroundCenter(c, G::resizeStep, u);
    case 21:
        return resizeWindowFrameAroundCenter(c, -G::resizeStep, u);
    default:
        break;
    }
    if (placement >= 22 && placement <= 29) {
        int edge = (placement - 22) % 4;
        double delta = placement < 26 ? G::resizeStep : -G::resizeStep;
        return movedEdge(edge, delta, c, u);
    }
    return centred(u, std::min(c.width, u.width), std::min(c.height, u.height));
}

ScreenRect fitWindowFrameIntoScreen(const ScreenRect& r, const ScreenRect& k) {
    double width = std::min(std::max(r.width, G::fitMinimum), k.width);
    double height = std::min(std::max(r.height, G::fitMinimum), k.height);
    double x = std::min(k.maxX() - width, std::max(k.minX(), r.minX()));
    double y = std::min(k.maxY() - height, std::max(k.minY(), r.minY()));
    return {x, y, width, height};
}

ScreenRect resizeWindowFrameAroundCenter(const ScreenRect& c, double delta, const ScreenRect& u) {
    double width = std::min(u.width, std::max(minimumWidthIn(u), c.width + delta));
    double height = std::min(u.height, std::max(minimumHeightIn(u), c.height + delta));
    return fitWindowFrameIntoScreen({c.midX() - width / 2, c.midY() - height / 2, width, height},
                                    u);
}

ScreenRect computeWindowMoveFrame(int edge, const ScreenRect& a, const ScreenRect& p,
                                  const ScreenRect& u) {
    double x = edge == 0 ? p.maxX() - a.width : p.minX();
    double y = edge == 3 ? p.maxY() - a.height : p.minY();
    return {clamp(x, u.minX(), u.maxX() - a.width), clamp(y, u.minY(), u.maxY() - a.height),
            a.width, a.height};
}

bool isScreenOrderedBefore(const DisplayDescription& a, const DisplayDescription& b) {
    if (std::abs(a.frame.minX() - b.frame.minX()) > G::displayOrderTolerance) {
        return a.frame.minX() < b.frame.minX();
    }
    return a.frame.minY() < b.frame.minY();
}

std::vector<DisplayDescription> sortedScreensLeftToRight(std::vector<DisplayDescription> displays) {
    stableInsertionSort(displays, isScreenOrderedBefore);
    return displays;
}

std::optional<ScreenRect> frameOnAdjacentDisplay(const ScreenRect& c,
                                                 const DisplayDescription& currentScreen,
                                                 const std::vector<DisplayDescription>& screens,
                                                 bool forward, bool tiledWindowMargins) {
    if (screens.size() < 2) {
        return std::nullopt;
    }
    auto sorted = sortedScreensLeftToRight(screens);
    auto found = std::find_if(sorted.begin(), sorted.end(), [&](const DisplayDescription& screen) {
        return isSameScreen(screen, currentScreen);
    });
    if (found == sorted.end()) {
        return std::nullopt;
    }
    auto n = sorted.size();
    auto index = static_cast<std::size_t>(found - sorted.begin());
    auto target = forward ? (index + 1) % n : (index + n - 1) % n;
    auto src = usableFrame(currentScreen, tiledWindowMargins);
    auto dst = usableFrame(sorted[target], tiledWindowMargins);
    double fx = src.width > 0 ? (c.minX() - src.minX()) / src.width : 0;
    double fy = src.height > 0 ? (c.minY() - src.minY()) / src.height : 0;
    double width = std::min(dst.width, c.width);
    double height = std::min(dst.height, c.height);
    double x = std::min(dst.maxX() - width, std::max(dst.minX(), dst.minX() + fx * dst.width));
    double y = std::min(dst.maxY() - height, std::max(dst.minY(), dst.minY() + fy * dst.height));
    return ScreenRect{x, y, width, height};
}

} // namespace tarvello
