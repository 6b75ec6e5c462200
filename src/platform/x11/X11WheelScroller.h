#pragma once

#include "platform/desktop/EventTaps.h"
#include "platform/x11/X11WheelLines.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

// One scroll bar of the area under a gesture, as the accessibility bus has it. Calls block on
// the application.
class X11ScrollBar {
public:
    struct Range {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
    };
    virtual ~X11ScrollBar() = default;
    virtual std::optional<Range> range() = 0;
    // False when the value could not be sent; the application may take it later than asked.
    virtual bool setValue(double value) = 0;
};

// The area that scrolls under a point: its bars (either may be missing), and what names it
// from one gesture to the next.
struct X11ScrollArea {
    // False when the application did not answer in time.
    bool answered = true;
    // The application is on the accessibility bus: a bar not found may be found a moment later.
    bool onBus = false;
    std::string key;
    std::shared_ptr<X11ScrollBar> vertical;
    std::shared_ptr<X11ScrollBar> horizontal;
};

// Turns pixel scroll gestures into the distance they ask for, whatever the toolkit makes of a
// wheel click: where the area's scroll bar takes a value, it is moved by the gesture's pixels,
// step by step as they come; where it only reads, one click is measured once per area (a click
// and one back) and the clicks follow the pixels, never past them by more than a quarter click;
// with no bar to read,
// ten pixels make a click. Line events turn the wheel by their lines. Blocks: one worker thread.
class X11WheelScroller final {
public:
    struct Hooks {
        // The area at a point of the desktop; empty bars where none is known.
        std::function<X11ScrollArea(DesktopPoint)> areaAt;
        // Turns the wheel at a point: buttons 4 and 5 up and down, 6 and 7 left and right.
        std::function<void(DesktopPoint, std::uint8_t button, std::int64_t clicks)> turnWheel;
        // Waits a moment for the application to draw a click.
        std::function<void(double seconds)> pause;
    };

    explicit X11WheelScroller(Hooks hooks) : hooks_(std::move(hooks)) {}

    void post(const ScrollWheelEvent& event);

private:
    enum class Mode { unknown, value, clicks, lines, stopped };
    struct Axis {
        std::shared_ptr<X11ScrollBar> bar;
        Mode mode = Mode::unknown;
        // Where the gesture has moved the bar to, between the ends read as it began.
        double value = 0;
        double minimum = 0;
        double maximum = 0;
        // Pixels asked for and not yet clicked.
        double carried = 0;
        // What steps asked for while the bar could not be read yet.
        std::int32_t unread = 0;
        X11WheelLines lines;
    };
    struct Kept {
        std::optional<double> pixelsPerClick;
        bool refusesValues = false;
        bool takesValues = false;
    };

    void startGesture(DesktopPoint point);
    // Asks for the area again (unless just `asked`) while its application has not answered;
    // true once it has.
    bool awaitArea(const ScrollWheelEvent& event, std::int32_t horizontalDelta, bool asked);
    void move(Axis& axis, std::int32_t delta, const ScrollWheelEvent& event, bool vertical);
    void moveByValue(Axis& axis, double pixels, const ScrollWheelEvent& event, bool vertical);
    void moveByClicks(Axis& axis, double pixels, const ScrollWheelEvent& event, bool vertical);
    std::optional<double> measureClick(Axis& axis, const ScrollWheelEvent& event, bool vertical,
                                       double pixels);
    // Where the bar came to rest after leaving `from`; none when it did not move.
    std::optional<double> settledAfter(Axis& axis, double from);
    void turn(const ScrollWheelEvent& event, bool vertical, std::int64_t clicks);
    Kept& kept(bool vertical) { return kept_[{area_.key, vertical}]; }

    Hooks hooks_;
    X11ScrollArea area_;
    std::optional<DesktopPoint> gesturePoint_;
    std::optional<std::string> toldArea_;
    // What a gesture asked for while its area was not known yet.
    std::int32_t awaitedVertical_ = 0;
    std::int32_t awaitedHorizontal_ = 0;
    Axis vertical_;
    Axis horizontal_;
    // What was learnt of each area's bars, by area and axis.
    std::map<std::pair<std::string, bool>, Kept> kept_;
};

} // namespace tarvello::platform
