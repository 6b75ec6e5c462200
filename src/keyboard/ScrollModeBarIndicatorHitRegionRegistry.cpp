#include "keyboard/ScrollModeBarIndicatorHitRegionRegistry.h"

namespace tarvello {

void ScrollModeBarIndicatorHitRegionRegistry::setRect(std::int64_t windowNumber,
                                                      const platform::DesktopRect& rect) {
    std::lock_guard guard(lock_);
    if (!(rect.width > 0 && rect.height > 0)) {
        eventTapRectsByWindowNumber_.erase(windowNumber);
        return;
    }
    eventTapRectsByWindowNumber_[windowNumber] = rect;
}

void ScrollModeBarIndicatorHitRegionRegistry::removeRect(std::int64_t windowNumber) {
    std::lock_guard guard(lock_);
    eventTapRectsByWindowNumber_.erase(windowNumber);
}

std::optional<platform::DesktopRect>
ScrollModeBarIndicatorHitRegionRegistry::rect(std::int64_t windowNumber) const {
    std::lock_guard guard(lock_);
    auto entry = eventTapRectsByWindowNumber_.find(windowNumber);
    if (entry == eventTapRectsByWindowNumber_.end()) {
        return std::nullopt;
    }
    return entry->second;
}

void ScrollModeBarIndicatorHitRegionRegistry::setActiveSessionGeneration(
    std::optional<std::uint64_t> generation) {
    std::lock_guard guard(lock_);
    activeSessionGeneration_ = generation;
}

ScrollModeBarIndicatorHitRegionRegistry::HitTest
ScrollModeBarIndicatorHitRegionRegistry::hitTest(std::int64_t windowNumber, bool isLeftButton,
                                                 platform::DesktopPoint location) {
    std::lock_guard guard(lock_);
    if (!activeSessionGeneration_) {
        return {std::nullopt, HitResult::noSession};
    }
    if (isLeftButton) {
        auto entry = eventTapRectsByWindowNumber_.find(windowNumber);
        if (entry != eventTapRectsByWindowNumber_.end() && entry->second.contains(location)) {
            ownsLeftMouseCycle_ = true;
            return {activeSessionGeneration_, HitResult::hit};
        }
    }
    return {activeSessionGeneration_, HitResult::miss};
}

bool ScrollModeBarIndicatorHitRegionRegistry::ownsLeftMouseCycle() const {
    std::lock_guard guard(lock_);
    return ownsLeftMouseCycle_;
}

void ScrollModeBarIndicatorHitRegionRegistry::setOwnsLeftMouseCycle(bool owns) {
    std::lock_guard guard(lock_);
    ownsLeftMouseCycle_ = owns;
}

bool ScrollModeBarIndicatorHitRegionRegistry::takeLeftMouseCycleEvent(bool isUp) {
    std::lock_guard guard(lock_);
    if (!ownsLeftMouseCycle_) {
        return false;
    }
    if (isUp) {
        ownsLeftMouseCycle_ = false;
    }
    return true;
}

void ScrollModeBarIndicatorHitRegionRegistry::reset() {
    std::lock_guard guard(lock_);
    eventTapRectsByWindowNumber_.clear();
    activeSessionGeneration_.reset();
    ownsLeftMouseCycle_ = false;
}

} // namespace tarvello
