#pragma once

#include "platform/desktop/Geometry.h"

#include <cstddef>

namespace tarvello {

// Where the window context menu stands: 6 points above its button, centred on it, 8 points
// inside the visible frame at the left, right and top (the left margin wins when the frame is
// too narrow). Screen coordinates, y up; the answer is the menu's top-left corner.
namespace ContextMenuPlacement {

struct ItemCounts {
    std::size_t separators = 0;
    std::size_t actionable = 0;
    std::size_t other = 0;
};

// A menu that cannot tell its size: 260 wide, 8 per separator, 22 per item with an action, 24
// per other item, and at least 22 per item (one item at the least).
platform::Size estimatedSize(const ItemCounts& counts);

platform::ScreenPoint topLeft(const platform::ScreenRect& anchor,
                              const platform::ScreenRect& limits, platform::Size menu);

} // namespace ContextMenuPlacement

} // namespace tarvello
