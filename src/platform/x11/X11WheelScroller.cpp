#include "platform/x11/X11WheelScroller.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr std::int64_t gesturePhaseBegan = 1;
constexpr std::int64_t gesturePhaseEnded = 4;
// A click goes out once this share of it is asked for: the view never runs past the gesture's
// distance by more than a quarter click, which is a third of the distance wherever a click can
// be given at all.
constexpr double clickThreshold = 0.75;
// How long a measured click may take to show: toolkits ease a click's scrolling over frames.
constexpr double clickPollInterval = 0.03;
constexpr int clickPolls = 40;
// A bar moved by less than this counts as not moved.
constexpr double stillPixels = 0.5;

std::string placeText(DesktopPoint point) {
    return "(" + std::to_string(std::lround(point.x)) + ", " +
           std::to_string(std::lround(point.y)) + ")";
}

void logScroll(const std::string& message) {
    Log::component("X11", message);
}

} // namespace

void X11WheelScroller::post(const ScrollWheelEvent& event) {
    const std::int32_t horizontalDelta = event.wheelCount > 1 ? event.wheel2 : 0;
    if (event.units == ScrollEventUnit::line) {
        gesturePoint_.reset();
        turn(event, true, vertical_.lines.lines(event.wheel1, event));
        turn(event, false, horizontal_.lines.lines(horizontalDelta, event));
        return;
    }
    bool lone = event.continuous == 0;
    bool fresh = lone || event.scrollPhase == gesturePhaseBegan || !gesturePoint_ ||
                 !(*gesturePoint_ == event.location);
    if (fresh) {
        awaitedVertical_ = 0;
        awaitedHorizontal_ = 0;
        startGesture(event.location);
    }
    if (awaitArea(event, horizontalDelta, fresh)) {
        move(vertical_, std::exchange(awaitedVertical_, 0), event, true);
        move(horizontal_, std::exchange(awaitedHorizontal_, 0), event, false);
    }
    if (lone || event.scrollPhase == gesturePhaseEnded) {
        gesturePoint_.reset();
    }
}

// A busy application may answer late, or not yet tell the bar it holds: its area is asked for
// again with each step and what the steps ask for adds up meanwhile. A gesture that ends
// unanswered is dropped rather than sent as clicks of unknown worth; one whose application told
// of no bar turns the wheel a line per ten pixels, as where there is no bus.
bool X11WheelScroller::awaitArea(const ScrollWheelEvent& event, std::int32_t horizontalDelta,
                                 bool asked) {
    awaitedVertical_ += event.wheel1;
    awaitedHorizontal_ += horizontalDelta;
    auto pending = [&] {
        return !area_.answered || (area_.onBus && !area_.vertical && !area_.horizontal);
    };
    if (pending() && !asked) {
        startGesture(event.location);
    }
    if (!pending()) {
        return true;
    }
    if (event.continuous == 0 || event.scrollPhase == gesturePhaseEnded) {
        if (area_.answered) {
            auto lone = event;
            lone.continuous = 0;
            turn(event, true, vertical_.lines.lines(awaitedVertical_, lone));
            turn(event, false, horizontal_.lines.lines(awaitedHorizontal_, lone));
        } else {
            logScroll("the application at " + placeText(event.location) +
                      " did not tell its scroll bar in time: a gesture is dropped");
        }
        awaitedVertical_ = 0;
        awaitedHorizontal_ = 0;
    }
    return false;
}

void X11WheelScroller::startGesture(DesktopPoint point) {
    area_ = hooks_.areaAt ? hooks_.areaAt(point) : X11ScrollArea{};
    gesturePoint_ = point;
    if (!area_.answered) {
        return;
    }
    // Told once for each area a run of gestures turns to.
    if (!toldArea_ || *toldArea_ != area_.key) {
        toldArea_ = area_.key;
        logScroll(area_.key.empty()
                      ? "no scroll bar at " + placeText(point) + ": ten pixels turn the wheel once"
                      : "scrolling at " + placeText(point) + " moves the scroll bar " + area_.key);
    }
    vertical_ = Axis{};
    vertical_.bar = area_.vertical;
    horizontal_ = Axis{};
    horizontal_.bar = area_.horizontal;
}

void X11WheelScroller::move(Axis& axis, std::int32_t delta, const ScrollWheelEvent& event,
                            bool vertical) {
    if (delta == 0) {
        return;
    }
    // Up and left are positive deltas; the bars count downwards and to the right.
    if (axis.bar && axis.mode == Mode::unknown) {
        auto range = axis.bar->range();
        if (!range) {
            // A busy application: asked again at the next step, with this one's pixels.
            axis.unread += delta;
            return;
        } else {
            axis.mode = kept(vertical).refusesValues ? Mode::clicks : Mode::value;
            axis.value = range->current;
            axis.minimum = range->minimum;
            axis.maximum = std::max(range->minimum, range->maximum);
            delta += std::exchange(axis.unread, 0);
        }
    }
    const double pixels = -double(delta);
    switch (axis.mode) {
    case Mode::value:
        return moveByValue(axis, pixels, event, vertical);
    case Mode::clicks:
        return moveByClicks(axis, pixels, event, vertical);
    case Mode::unknown:
    case Mode::lines:
        return turn(event, vertical, axis.lines.lines(delta, event));
    case Mode::stopped:
        return;
    }
}

void X11WheelScroller::moveByValue(Axis& axis, double pixels, const ScrollWheelEvent& event,
                                   bool vertical) {
    const double wanted = std::clamp(axis.value + pixels, axis.minimum, axis.maximum);
    if (std::abs(wanted - axis.value) < 1e-9) {
        return;
    }
    bool set = axis.bar->setValue(wanted);
    auto& learnt = kept(vertical);
    if (!set && learnt.takesValues) {
        // The application stopped answering: the rest of the gesture leaves it be.
        axis.mode = Mode::stopped;
        return;
    }
    if (!learnt.takesValues) {
        // The first value an area is given is read back: an application may answer and ignore
        // it.
        auto after = set ? axis.bar->range() : std::nullopt;
        // An answer that does not come in time tells nothing: asked again with the next gesture.
        if (!set || (after && std::abs(after->current - axis.value) < stillPixels)) {
            logScroll("the scroll bar " + area_.key + " takes no value: the wheel turns it");
            learnt.refusesValues = true;
            axis.mode = Mode::clicks;
            return moveByClicks(axis, pixels, event, vertical);
        }
        learnt.takesValues = after.has_value();
    }
    axis.value = wanted;
}

void X11WheelScroller::moveByClicks(Axis& axis, double pixels, const ScrollWheelEvent& event,
                                    bool vertical) {
    auto& learnt = kept(vertical);
    if (!learnt.pixelsPerClick) {
        learnt.pixelsPerClick = measureClick(axis, event, vertical, pixels);
        if (learnt.pixelsPerClick) {
            logScroll("a wheel click moves " + area_.key + " " +
                      std::to_string(std::lround(*learnt.pixelsPerClick)) + " pixels");
        } else {
            // The bar does not follow the wheel, or stands at its end: lines as with no bar.
            axis.mode = Mode::lines;
            return;
        }
    }
    const double click = *learnt.pixelsPerClick;
    axis.carried += pixels;
    std::int64_t clicks = 0;
    while (std::abs(axis.carried) >= clickThreshold * click) {
        const double way = axis.carried > 0 ? 1 : -1;
        clicks += std::int64_t(way);
        axis.carried -= way * click;
    }
    // Clicks down or right are negative turns.
    turn(event, vertical, -clicks);
}

std::optional<double> X11WheelScroller::settledAfter(Axis& axis, double from) {
    std::optional<double> last;
    for (int poll = 0; poll < clickPolls; ++poll) {
        if (hooks_.pause) {
            hooks_.pause(clickPollInterval);
        }
        auto now = axis.bar->range();
        if (!now) {
            return std::nullopt;
        }
        // Moved, and still where it was at the last look.
        if (last && std::abs(*last - now->current) < stillPixels &&
            std::abs(now->current - from) >= stillPixels) {
            return now->current;
        }
        last = now->current;
    }
    return std::nullopt;
}

// One click the gesture's way and one back: what the first moved is a click's worth, and the
// view stands where it stood.
std::optional<double> X11WheelScroller::measureClick(Axis& axis, const ScrollWheelEvent& event,
                                                     bool vertical, double pixels) {
    auto before = axis.bar->range();
    if (!before) {
        return std::nullopt;
    }
    const bool atEnd = pixels > 0 ? before->current >= before->maximum - stillPixels
                                  : before->current <= before->minimum + stillPixels;
    if (atEnd) {
        return std::nullopt;
    }
    const std::int64_t way = pixels > 0 ? -1 : 1;
    turn(event, vertical, way);
    auto moved = settledAfter(axis, before->current);
    if (!moved) {
        return std::nullopt;
    }
    turn(event, vertical, -way);
    settledAfter(axis, *moved);
    return std::abs(*moved - before->current);
}

void X11WheelScroller::turn(const ScrollWheelEvent& event, bool vertical, std::int64_t lines) {
    if (lines == 0 || !hooks_.turnWheel) {
        return;
    }
    // Positive turns go up and left: buttons 4 and 6; negative ones 5 and 7.
    const std::uint8_t button = vertical ? (lines > 0 ? 4 : 5) : (lines > 0 ? 6 : 7);
    hooks_.turnWheel(event.location, button, std::llabs(lines));
}

} // namespace tarvello::platform
