#pragma once

#include "platform/desktop/Geometry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace tarvello {

// The bars' scroll-mode indicator rectangles in event coordinates (top left of the primary
// display), so that the tap can take clicks on them while scroll mode runs.
class ScrollModeBarIndicatorHitRegionRegistry final {
public:
    enum class HitResult { noSession, hit, miss };
    struct HitTest {
        std::optional<std::uint64_t> sessionGeneration;
        HitResult result = HitResult::noSession;
        bool operator==(const HitTest&) const = default;
    };

    // An empty rectangle removes the window's entry.
    void setRect(std::int64_t windowNumber, const platform::DesktopRect& rect);
    void removeRect(std::int64_t windowNumber);
    // The window's rectangle as the tap would read it now; none without an entry.
    std::optional<platform::DesktopRect> rect(std::int64_t windowNumber) const;
    void setActiveSessionGeneration(std::optional<std::uint64_t> generation);

    // Without a session: no session. A left click inside the window's rectangle is a hit and
    // owns the rest of the left-button cycle; every other click is a miss.
    HitTest hitTest(std::int64_t windowNumber, bool isLeftButton, platform::DesktopPoint location);

    bool ownsLeftMouseCycle() const;
    void setOwnsLeftMouseCycle(bool owns);
    // For a left button up or drag: whether the cycle is owned; an up also ends it.
    bool takeLeftMouseCycleEvent(bool isUp);

    // No rectangles, no session, no owned click.
    void reset();

private:
    mutable std::mutex lock_;
    std::map<std::int64_t, platform::DesktopRect> eventTapRectsByWindowNumber_;
    std::optional<std::uint64_t> activeSessionGeneration_;
    bool ownsLeftMouseCycle_ = false;
};

} // namespace tarvello
