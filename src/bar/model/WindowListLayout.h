#pragma once

#include "platform/desktop/Geometry.h"
#include "workspace/TarvelloItems.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// A view's own coordinates: origin at its top left, y growing down, in points.
struct ViewSpace {};
using ViewRect = platform::BasicRect<ViewSpace>;

// The arithmetic of the bar's window list. Buttons are at least 44 points wide with 3 points
// between them and at most 140 wide.
namespace WindowListLayout {

inline constexpr double minimumButtonWidth = 44;
inline constexpr double maximumButtonWidth = 140;
inline constexpr double buttonSpacing = 3;
inline constexpr double buttonInset = 4; // above and below every button
inline constexpr double dragThreshold = 4;

// How many buttons fit in `width`; at least one.
std::size_t maximumVisibleItemCount(double width);
// The windows whose buttons show in a list `width` wide, in item order: the first that fit, the
// focused window taking the last place when it would not be among them.
std::vector<std::uint32_t> visibleWindowIDs(const std::vector<WindowsViewItem>& items,
                                            double width);
double buttonWidth(double boundsWidth, std::size_t count);

struct Drag {
    std::uint32_t windowID = 0;
    std::size_t dropIndex = 0;
};

// The visible windows in the order they stand, the dragged one moved to its drop index.
std::vector<std::uint32_t> layoutOrder(const std::vector<WindowsViewItem>& items,
                                       const std::vector<std::uint32_t>& visible,
                                       const std::optional<Drag>& drag);

struct ButtonFrames {
    // One frame per window of the layout order, the dragged one included (its slot).
    std::vector<std::pair<std::uint32_t, ViewRect>> frames;
    double contentWidth = 0;
};
ButtonFrames layoutButtons(const std::vector<std::uint32_t>& order, double boundsWidth,
                           double boundsHeight);

// Whether the item at `index` shows its right divider: none beside a focused window, and on
// every item with a successor while dragging.
bool showsRightDivider(const std::vector<WindowsViewItem>& items, std::size_t index,
                       bool isDragging);

// Where a window dragged to `x` lands among the other buttons' middles, sorted left to right.
std::size_t dropIndex(std::vector<double> otherMidXs, double x);
// The dragged button's left edge for a pointer at `x`, kept inside the list.
double draggedButtonX(double x, double grabOffset, double boundsWidth, double buttonWidth);

// The window moved one place by a keyboard step, or none when it cannot move.
std::optional<std::vector<WindowsViewItem>> movedItem(const std::vector<WindowsViewItem>& items,
                                                      std::uint32_t windowID, int step);

// Which existing button shows each new item: its own window's first, then the unused ones in
// order. Answers, per item, the index of the existing button or none (a new one is needed), and
// the indices of the buttons left over.
struct ButtonReuse {
    std::vector<std::optional<std::size_t>> buttonForItem;
    std::vector<std::size_t> unused;
};
ButtonReuse matchReusableButtons(const std::vector<std::uint32_t>& buttonWindowIDs,
                                 const std::vector<WindowsViewItem>& items);

} // namespace WindowListLayout

} // namespace tarvello
