#include "keyboard/layers/ScrollTargetRules.h"

#include "keyboard/FrameGeometry.h"

#include <cmath>

namespace tarvello {

namespace {

using platform::DesktopRect;

constexpr double nearEqualTolerance = 8;
constexpr double columnOrderTolerance = 8;

double area(const DesktopRect& rect) {
    return rect.width * rect.height;
}

bool isInside(const DesktopRect& inner, const DesktopRect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

DesktopRect grown(const DesktopRect& rect, double by) {
    return {rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

struct Column {
    double left;
    double right;
    std::vector<DesktopRect> members;
};

} // namespace

bool areNearEqual(const DesktopRect& a, const DesktopRect& b) {
    return framesMatch(a, b, nearEqualTolerance);
}

bool scrollTargetOrder(const DesktopRect& a, const DesktopRect& b) {
    if (std::abs(a.minX() - b.minX()) > columnOrderTolerance) {
        return a.minX() < b.minX();
    }
    return a.minY() < b.minY();
}

std::optional<std::vector<DesktopRect>>
columnRepresentatives(const std::vector<DesktopRect>& rectangles, const DesktopRect& container) {
    std::vector<DesktopRect> kept;
    auto bounds = grown(container, 4);
    for (const auto& rect : rectangles) {
        if (isInside(rect, bounds) && rect.height >= 0.7 * container.height && rect.width >= 60 &&
            rect.width <= 0.85 * container.width) {
            kept.push_back(rect);
        }
    }
    if (kept.size() < 2) {
        return std::nullopt;
    }
    stableInsertionSort(kept, [](const auto& a, const auto& b) { return a.minX() < b.minX(); });
    std::vector<Column> columns;
    for (const auto& rect : kept) {
        Column* joined = nullptr;
        for (auto& column : columns) {
            double overlap = std::max(0.0, std::min(rect.maxX(), column.right) -
                                               std::max(rect.minX(), column.left));
            if (overlap > 0.3 * std::min(rect.width, column.right - column.left)) {
                joined = &column;
                break;
            }
        }
        if (joined) {
            joined->left = std::min(joined->left, rect.minX());
            joined->right = std::max(joined->right, rect.maxX());
            joined->members.push_back(rect);
        } else {
            columns.push_back({rect.minX(), rect.maxX(), {rect}});
        }
    }
    if (columns.size() < 2) {
        return std::nullopt;
    }
    std::vector<DesktopRect> representatives;
    for (const auto& column : columns) {
        const DesktopRect* largest = &column.members.front();
        for (const auto& member : column.members) {
            if (area(member) > area(*largest)) {
                largest = &member;
            }
        }
        representatives.push_back(*largest);
    }
    stableInsertionSort(representatives,
                        [](const auto& a, const auto& b) { return a.minX() < b.minX(); });
    return representatives;
}

std::size_t defaultTargetIndex(const std::vector<DesktopRect>& targets,
                               const DesktopRect& windowFrame) {
    if (targets.empty()) {
        return 0;
    }
    double low = windowFrame.minX() + 0.2 * windowFrame.width;
    double high = windowFrame.maxX() - 0.2 * windowFrame.width;
    std::vector<std::size_t> candidates;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        if (targets[index].midX() >= low && targets[index].midX() <= high) {
            candidates.push_back(index);
        }
    }
    if (candidates.empty()) {
        for (std::size_t index = 0; index < targets.size(); ++index) {
            candidates.push_back(index);
        }
    }
    std::size_t best = candidates.front();
    for (auto index : candidates) {
        if (area(targets[index]) > area(targets[best])) {
            best = index;
        }
    }
    return best;
}

std::optional<std::size_t> indexOfTargetMatching(const std::vector<DesktopRect>& targets,
                                                 const DesktopRect& remembered) {
    std::optional<std::size_t> best;
    double bestOverlap = 0;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        auto shared = intersection(targets[index], remembered);
        if (!shared) {
            continue;
        }
        double overlap = area(*shared);
        double smaller = std::min(area(targets[index]), area(remembered));
        if (smaller > 0 && overlap >= 0.5 * smaller && (!best || overlap > bestOverlap)) {
            best = index;
            bestOverlap = overlap;
        }
    }
    return best;
}

std::optional<std::size_t> indexOfTargetHoldingFocus(const std::vector<DesktopRect>& targets,
                                                     const DesktopRect& focusedFrame) {
    std::optional<std::size_t> best;
    double bestShared = 0;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        auto shared = intersection(targets[index], focusedFrame);
        double overlap = shared ? area(*shared) : 0;
        if (overlap <= 0) {
            continue;
        }
        if (!best || overlap > bestShared ||
            (overlap == bestShared && area(targets[index]) < area(targets[*best]))) {
            best = index;
            bestShared = overlap;
        }
    }
    return best;
}

std::vector<DesktopRect> innermostLandmarks(const std::vector<DesktopRect>& landmarks) {
    std::vector<DesktopRect> kept;
    for (const auto& outer : landmarks) {
        bool givesWay = false;
        for (const auto& inner : landmarks) {
            if (!(inner == outer) && isInside(grown(inner, 4), outer) &&
                inner.height >= 0.5 * outer.height) {
                givesWay = true;
                break;
            }
        }
        if (!givesWay) {
            kept.push_back(outer);
        }
    }
    return kept;
}

} // namespace tarvello
