#pragma once

#include "foundation/ScrollModeIndicatorPresentation.h"
#include "keyboard/ScrollModeBarIndicatorHitRegionRegistry.h"
#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Where a bar's scroll-mode indicator stands now, as its registration needs it.
struct ScrollModeIndicatorPlacement {
    ScrollModeIndicatorPresentation presentation = ScrollModeIndicatorPresentation::inactive;
    bool isShown = false;   // not hidden
    bool isEnabled = false; //
    // The window's number; none while the indicator is in no window.
    std::optional<std::int64_t> windowNumber;
    bool isWindowVisible = false;
    // The bar's scroll legend or element search field lies over it.
    bool isCovered = false;
    platform::ScreenRect screenRect; // the indicator's bounds on screen, y up
    // The top of the primary display (the first with its origin at 0, 0, else the first);
    // none without any display.
    std::optional<double> primaryScreenMaxY;
};

// Keeps the event tap's copy of one indicator's rectangle: present exactly while the indicator
// shows in a visible, uncovered window, under that window's number, flipped to the tap's
// coordinates (origin at the top left of the primary display). Every change goes through the
// registry's lock. Main thread.
class ScrollModeIndicatorRegistration final {
public:
    using Registry = ScrollModeBarIndicatorHitRegionRegistry;

    void registerScreenRect(Registry& registry, const ScrollModeIndicatorPlacement& placement);
    void unregisterScreenRect(Registry& registry);
    std::optional<std::int64_t> registeredWindowNumber() const { return registeredWindowNumber_; }

    static bool isRegistrable(const ScrollModeIndicatorPlacement& placement);

private:
    std::optional<std::int64_t> registeredWindowNumber_;
};

} // namespace tarvello
