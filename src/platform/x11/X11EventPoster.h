#pragma once

#include "platform/desktop/EventTaps.h"
#include "platform/x11/X11WheelLines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvello::platform {

class X11InputStream;

// Synthetic input through XTest: keys to the focused application, clicks at a point, wheel
// lines. X11 cannot type into one process, so a key for a process first activates its window;
// the wheel turns in whole lines (a gesture's pixels are summed into lines, phases have no
// equivalent); the
// pointer goes where a click or a turn of the wheel is asked and then back.
class X11EventPoster final : public EventPoster {
public:
    using ToRoot = std::function<DesktopPoint(DesktopPoint)>;

    // `activateProcess` brings the process's window forward, true once it is; `toRoot` turns a
    // point of the desktop into root pixels (none: they are the same).
    X11EventPoster(std::shared_ptr<X11InputStream> stream,
                   std::function<bool(std::int32_t processIdentifier)> activateProcess,
                   ToRoot toRoot = {});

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
    std::mutex wheelMutex_;
    X11WheelLines verticalLines_;
    X11WheelLines horizontalLines_;
};

} // namespace tarvello::platform
