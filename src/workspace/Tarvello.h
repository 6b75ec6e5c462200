#pragma once

#include "platform/desktop/WindowServer.h"
#include "tracking/Windows.h"
#include "workspace/TarvelloItems.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvello {

// The bar of one display as the workspace drives it; the window toolkit's panel and the
// headless bar of the tests implement it. Main thread only.
class Tarvello {
public:
    using SpaceItem = TarvelloSpaceItem;

    virtual ~Tarvello() = default;

    virtual TarvelloDisplayMode displayMode() const = 0;
    virtual std::optional<std::uint32_t> displayID() const = 0;

    // The display's current Space; a change forgets what the bar kept of the previous one.
    virtual void updateCurrentSpaceID(std::optional<std::uint64_t> spaceID) = 0;
    virtual void updateSpaceItems(std::vector<SpaceItem> compact,
                                  std::vector<SpaceItem> expanded) = 0;
    // The windows of the current Space in model order.
    virtual void refreshWindowItems(const std::vector<WindowPtr>& windows,
                                    WindowsViewSpaceSwitchTransition transition) = 0;
    // Replaces every item with ready-made ones (the demo bars).
    virtual void applyItems(std::optional<std::uint64_t> spaceID, std::vector<SpaceItem> compact,
                            std::vector<SpaceItem> expanded,
                            std::vector<WindowsViewItem> items) = 0;
};

} // namespace tarvello
