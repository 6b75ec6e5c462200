#pragma once

#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// The bar's window list as the bar model drives it: the window toolkit's list and the
// headless recorder of the tests implement it. Main thread only.
class WindowListSink {
public:
    virtual ~WindowListSink() = default;

    virtual const std::vector<WindowsViewItem>& items() const = 0;
    // Stores the items and brings the buttons in line: with the Space-switch animation when a
    // transition is given, else at once.
    virtual void applyItems(std::vector<WindowsViewItem> items,
                            std::optional<WindowsViewSpaceSwitchTransition> transition) = 0;
    virtual void refreshItemButtonStates() = 0;
    virtual void setNeedsLayout() = 0;
    virtual std::optional<std::uint32_t> selectedWindowID() const = 0;
    virtual void setSelectedWindowID(std::optional<std::uint32_t> windowID) = 0;
    // The windows whose buttons the last layout showed, in display order.
    virtual std::vector<std::uint32_t> lastVisibleWindowIDs() const = 0;
    // Moves the window's item one place towards the offset's sign; false when it cannot move.
    virtual bool moveItem(std::uint32_t windowID, int offset) = 0;
};

} // namespace tarvello
