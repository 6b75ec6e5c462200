#pragma once

#include "platform/desktop/ScrollInput.h"

#include <functional>
#include <optional>

namespace tarvello {

// Turns the wheel and trackpad swipes over a paging card into page steps: a trackpad swipe
// pages once however long it lasts, a wheel notch pages once. Main thread.
class ClockDetailWheelNavigationHandler final {
public:
    // Sets the card's pending direction and pages; the card holds itself weakly in it, so a
    // gone card pages nothing.
    using Page = std::function<void(int direction)>;

    static constexpr double gesturePause = 0.35;
    static constexpr double pageThreshold = 32;
    static constexpr double minimumDelta = 0.01;

    // A precise (trackpad) event: always consumed, pages at most once per gesture.
    bool handlePreciseScroll(const platform::ScrollInput& event, const Page& page);
    // Any scroll event over the card: momentum is swallowed, precise events go to
    // `handlePreciseScroll`, a wheel notch pages one step. False: pass the event on.
    bool handleScroll(const platform::ScrollInput& event, const Page& page);
    void reset();

    double accumulatedPreciseDelta() const { return accumulatedPreciseDelta_; }
    bool didNavigateDuringPreciseGesture() const { return didNavigateDuringPreciseGesture_; }
    std::optional<double> lastPreciseEventTimestamp() const { return lastPreciseEventTimestamp_; }

private:
    double accumulatedPreciseDelta_ = 0;
    bool didNavigateDuringPreciseGesture_ = false;
    std::optional<double> lastPreciseEventTimestamp_;
};

} // namespace tarvello
