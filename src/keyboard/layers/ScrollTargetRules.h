#pragma once

#include "platform/desktop/Geometry.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

// The rectangle rules of scroll targets, in accessibility coordinates. Several compare with a
// tolerance, which is not a strict weak ordering: sorting uses a stable insertion sort.
namespace tarvello {

// Each of minX, minY, width and height differs by less than `tolerance`.
template <class Space>
bool framesMatch(const platform::BasicRect<Space>& a, const platform::BasicRect<Space>& b,
                 double tolerance) {
    return std::abs(a.minX() - b.minX()) < tolerance && std::abs(a.minY() - b.minY()) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}
bool areNearEqual(const platform::DesktopRect& a, const platform::DesktopRect& b);

// Columns left to right, top to bottom within a column.
bool scrollTargetOrder(const platform::DesktopRect& a, const platform::DesktopRect& b);

// Stable insertion sort by a "comes before" test that need not be a strict weak ordering.
template <class T, class Before>
void stableInsertionSort(std::vector<T>& items, Before before) {
    for (std::size_t index = 1; index < items.size(); ++index) {
        auto item = items[index];
        std::size_t place = index;
        while (place > 0 && before(item, items[place - 1])) {
            items[place] = items[place - 1];
            --place;
        }
        items[place] = item;
    }
}

// The tall panes of a container that stand side by side, one per column; none unless there are
// at least two columns.
std::optional<std::vector<platform::DesktopRect>>
columnRepresentatives(const std::vector<platform::DesktopRect>& rectangles,
                      const platform::DesktopRect& container);

// The largest target whose centre lies in the middle 60 % of the window, else the largest.
std::size_t defaultTargetIndex(const std::vector<platform::DesktopRect>& targets,
                               const platform::DesktopRect& windowFrame);
// The target overlapping a remembered one by at least half the smaller area, the most
// overlapping first.
std::optional<std::size_t> indexOfTargetMatching(const std::vector<platform::DesktopRect>& targets,
                                                 const platform::DesktopRect& remembered);

// The target that holds the focused element: the one sharing the most of its frame, the smaller
// on a tie (a pane before the landmark around it); none when no target shares any of it.
std::optional<std::size_t>
indexOfTargetHoldingFocus(const std::vector<platform::DesktopRect>& targets,
                          const platform::DesktopRect& focusedFrame);

// Landmarks that contain no other landmark at least half their height.
std::vector<platform::DesktopRect>
innermostLandmarks(const std::vector<platform::DesktopRect>& landmarks);

} // namespace tarvello
