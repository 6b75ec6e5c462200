#pragma once

#include "platform/desktop/Geometry.h"
#include "platform/desktop/InputSources.h"

#include <cstdint>

namespace tarvello::platform {

// The integer fields of an input event, by the numbers the event services use.
enum class EventField : std::uint32_t {
    mouseEventNumber = 0,
    mouseEventClickState = 1,
    mouseEventButtonNumber = 3,
    keyboardEventAutorepeat = 8,
    keyboardEventKeycode = 9,
    keyboardEventKeyboardType = 10,
    eventTargetProcessSerialNumber = 39,
    eventTargetUnixProcessID = 40,
    eventSourceUserData = 42,
    mouseEventWindowUnderMousePointer = 91,
    mouseEventWindowUnderMousePointerThatCanHandleThisEvent = 92,
};

// One keyboard or mouse event as a tap sees it. A plain value with no heap storage, so a tap
// callback copies and reads it without allocating.
struct InputEvent {
    std::uint32_t type = 0;
    std::uint64_t timestamp = 0; // nanoseconds of uptime
    std::uint64_t flags = 0;
    DesktopPoint location;
    std::int64_t mouseEventNumber = 0;
    std::int64_t clickState = 0;
    std::int64_t buttonNumber = 0; // 0 the left button, 1 the right
    std::int64_t autorepeat = 0;
    std::int64_t keyCode = 0;
    std::int64_t keyboardType = 0;
    std::int64_t targetProcessSerialNumber = 0;
    std::int64_t targetProcessIdentifier = 0;
    std::int64_t userData = 0;
    std::int64_t windowUnderPointer = 0;
    std::int64_t windowUnderPointerThatCanHandle = 0;
    KeyText unicodeString; // what the key typed, at most four UTF-16 units

    std::int64_t integerValueField(EventField field) const;
    void setIntegerValueField(EventField field, std::int64_t value);
};

} // namespace tarvello::platform
