#include "clock/ClockDetailWheelNavigationHandler.h"

#include <cmath>

namespace tarvello {

namespace {

using platform::ScrollPhase;

// A tie goes to the vertical axis.
double dominantDelta(const platform::ScrollInput& event) {
    return std::abs(event.scrollingDeltaY) < std::abs(event.scrollingDeltaX)
               ? event.scrollingDeltaX
               : event.scrollingDeltaY;
}

// Scrolling toward the start of the content (negative) goes forward.
int directionOf(double delta) {
    return delta < 0 ? 1 : -1;
}

} // namespace

void ClockDetailWheelNavigationHandler::reset() {
    accumulatedPreciseDelta_ = 0;
    didNavigateDuringPreciseGesture_ = false;
    lastPreciseEventTimestamp_.reset();
}

bool ClockDetailWheelNavigationHandler::handlePreciseScroll(const platform::ScrollInput& event,
                                                            const Page& page) {
    if (event.phase == ScrollPhase::began || !lastPreciseEventTimestamp_ ||
        event.timestamp - *lastPreciseEventTimestamp_ > gesturePause) {
        reset();
    }
    lastPreciseEventTimestamp_ = event.timestamp;
    if (event.phase == ScrollPhase::ended || event.phase == ScrollPhase::cancelled) {
        reset();
        return true;
    }
    if (didNavigateDuringPreciseGesture_) {
        return true;
    }
    auto delta = dominantDelta(event);
    if (std::abs(delta) <= minimumDelta) {
        return true;
    }
    accumulatedPreciseDelta_ += delta;
    if (std::abs(accumulatedPreciseDelta_) < pageThreshold) {
        return true;
    }
    auto direction = directionOf(accumulatedPreciseDelta_);
    didNavigateDuringPreciseGesture_ = true;
    accumulatedPreciseDelta_ = 0;
    if (page) {
        page(direction);
    }
    return true;
}

bool ClockDetailWheelNavigationHandler::handleScroll(const platform::ScrollInput& event,
                                                     const Page& page) {
    if (event.momentumPhase != ScrollPhase::none) {
        return true;
    }
    if (event.hasPreciseScrollingDeltas) {
        return handlePreciseScroll(event, page);
    }
    reset();
    auto delta = dominantDelta(event);
    if (std::abs(delta) <= minimumDelta) {
        return false;
    }
    if (page) {
        page(directionOf(delta));
    }
    return true;
}

} // namespace tarvello
