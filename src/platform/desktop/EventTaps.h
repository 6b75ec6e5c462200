#pragma once

#include "platform/core/RunLoop.h"
#include "platform/desktop/InputEvent.h"
#include "platform/desktop/KeyCodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::platform {

// Where a tap sits: before every application (HID), or after the window server has annotated
// the event with its target process and window.
enum class EventTapLocation { hid, annotatedSession };

// Called on the thread whose run loop holds the tap's source, with the event type, the event
// and the tap's user info. Returns the event to pass it on (possibly changed), or null to
// swallow it.
using EventTapCallback =
    std::function<InputEvent*(std::uint32_t type, InputEvent& event, std::uint64_t userInfo)>;

// A tap on the input stream. A disabled tap is skipped until enabled again; an invalidated one
// never sees another event.
class EventTapPort {
public:
    virtual ~EventTapPort() = default;
    virtual void enable(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// What connects a tap to the run loop of the thread that is to run its callback.
class EventTapRunLoopSource final {
public:
    explicit EventTapRunLoopSource(std::weak_ptr<EventTapPort> tap) : tap_(std::move(tap)) {}

    void addToRunLoop(const std::shared_ptr<RunLoop>& loop) {
        std::lock_guard lock(mutex_);
        loop_ = loop;
    }
    void removeFromRunLoop() {
        std::lock_guard lock(mutex_);
        loop_.reset();
    }
    std::shared_ptr<RunLoop> runLoop() const {
        std::lock_guard lock(mutex_);
        return loop_.lock();
    }
    std::shared_ptr<EventTapPort> tap() const { return tap_.lock(); }

private:
    mutable std::mutex mutex_;
    std::weak_ptr<EventTapPort> tap_;
    std::weak_ptr<RunLoop> loop_;
};

// A key that must come to the taps before any application, while exactly these modifier flags
// (Option, Command, Control, Shift) are held.
struct TapReservedKey {
    VirtualKeyCode keyCode = 0;
    std::uint64_t flags = 0;

    bool operator==(const TapReservedKey&) const = default;
};

// Creates taps and their run-loop sources. Either creation may fail (null).
class EventTaps {
public:
    virtual ~EventTaps() = default;
    // `eventMask` has bit n set for event type n. Taps are inserted at the head, active.
    virtual std::shared_ptr<EventTapPort> createTap(EventTapLocation location,
                                                    std::uint64_t eventMask,
                                                    EventTapCallback callback,
                                                    std::uint64_t userInfo) = 0;
    virtual std::shared_ptr<EventTapRunLoopSource>
    createRunLoopSource(const std::shared_ptr<EventTapPort>& tap) = 0;
    // The keyboard layers own every key while `captured`. Where the input stream can only be
    // listened to (X11), the desktop takes the keyboard for as long, so that what the taps
    // swallow reaches no application; false when it could not (another program holds it).
    virtual bool captureKeyboard(bool /*captured*/) { return true; }
    // Where the stream can only be listened to (X11), keys a tap swallows outside a capture still
    // reach the application unless reserved: the desktop takes each of these for the taps.
    // Replaces the keys reserved before; answers those another program holds, which stay
    // unreserved.
    virtual std::vector<TapReservedKey> reserveKeys(const std::vector<TapReservedKey>& /*keys*/) {
        return {};
    }

    static EventTaps& current();
};

enum class MouseButton { left, right };

enum class ScrollEventUnit : std::uint8_t { pixel = 0, line = 1 };

// A synthetic scroll-wheel event as it is created and posted at the HID level. The integer
// fields are those of the event: 88 continuous, 99 scroll phase, 123 momentum phase.
struct ScrollWheelEvent {
    ScrollEventUnit units = ScrollEventUnit::pixel;
    std::uint32_t wheelCount = 2;
    std::int32_t wheel1 = 0; // vertical
    std::int32_t wheel2 = 0; // horizontal
    std::int32_t wheel3 = 0;
    std::int64_t continuous = 0;
    std::int64_t scrollPhase = 0;
    std::int64_t momentumPhase = 0;
    DesktopPoint location;
    // Of the event source that made it; 10 for events made without one.
    double pixelsPerLine = 10;

    bool operator==(const ScrollWheelEvent&) const = default;
};

// Posts synthetic input: key events to one process, mouse and scroll events to the session.
class EventPoster {
public:
    virtual ~EventPoster() = default;
    // False when the event source could not be made; then nothing is posted.
    virtual bool postKeyboardEventToProcess(std::int32_t processIdentifier,
                                            const InputEvent& event) = 0;
    // A mouse event of `type` at a point in global top-left coordinates, from a source with the
    // system's input state; none when the source or the event could not be made.
    virtual std::optional<InputEvent> createMouseEvent(std::uint32_t type, DesktopPoint location,
                                                       MouseButton button) = 0;
    // Posts at the HID tap, as if it came from the hardware.
    virtual void postEvent(const InputEvent& event) = 0;
    // Whether an event source of the system's input state can be made now.
    virtual bool createEventSource() = 0;
    // False when the event could not be created; then nothing is posted.
    virtual bool postScrollWheelEvent(const ScrollWheelEvent& event) = 0;

    static EventPoster& current();
};

} // namespace tarvello::platform
