#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/desktop/EventTaps.h"
#include "platform/x11/X11WheelScroller.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarvello::platform {

class X11InputStream;

// Synthetic input through XTest: keys to the focused application, clicks at a point, scrolling.
// X11 cannot type into one process, so a key for a process first activates its window. A
// gesture's pixels move the area under it by as many pixels, through its scroll bar or measured
// wheel clicks (`X11WheelScroller`), on a worker thread of their own, in order; the pointer goes
// where a click or a turn of the wheel is asked and then back.
class X11EventPoster final : public EventPoster {
public:
    using ToRoot = std::function<DesktopPoint(DesktopPoint)>;

    using AreaAt = std::function<X11ScrollArea(DesktopPoint)>;

    // `activateProcess` brings the process's window forward, true once it is; `toRoot` turns a
    // point of the desktop into root pixels (none: they are the same); `areaAt` finds the area
    // that scrolls at a point of the desktop (none: the wheel turns a line per ten pixels).
    X11EventPoster(std::shared_ptr<X11InputStream> stream,
                   std::function<bool(std::int32_t processIdentifier)> activateProcess,
                   ToRoot toRoot = {}, AreaAt areaAt = {});
    // Waits for the gestures posted so far: their work may use what `areaAt` reads.
    ~X11EventPoster() override;

    bool postKeyboardEventToProcess(std::int32_t processIdentifier,
                                    const InputEvent& event) override;
    std::optional<InputEvent> createMouseEvent(std::uint32_t type, DesktopPoint location,
                                               MouseButton button) override;
    void postEvent(const InputEvent& event) override;
    bool createEventSource() override { return true; }
    bool postScrollWheelEvent(const ScrollWheelEvent& event) override;

private:
    void postKey(const InputEvent& event);
    void postButton(const InputEvent& event);
    // Takes root pixels.
    void moveBeforePress(DesktopPoint pixel);
    DesktopPoint rootOf(DesktopPoint point) const { return toRoot_ ? toRoot_(point) : point; }
    // Presses (or releases) the modifier keys the flags name.
    void holdModifiers(std::uint64_t flags, bool press);

    const std::shared_ptr<X11InputStream> stream_;
    const std::function<bool(std::int32_t)> activateProcess_;
    const ToRoot toRoot_;
    void turnWheel(DesktopPoint point, std::uint8_t button, std::int64_t clicks);

    // Used on the wheel queue alone.
    std::shared_ptr<X11WheelScroller> scroller_;
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue wheelQueue_{"co.morvane.Tarvello.x11-wheel"};
};

} // namespace tarvello::platform
