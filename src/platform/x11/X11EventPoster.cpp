#include "platform/x11/X11EventPoster.h"

#include "platform/core/Scheduler.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/x11/X11InputStream.h"

#include <algorithm>
#include <cstdlib>

namespace tarvello::platform {

namespace {

// Ctrl stands for Command, Super for Control, Alt for Option.
constexpr std::pair<std::uint64_t, VirtualKeyCode> modifierKeys[] = {
    {EventFlag::command, KeyCode::leftCommand},
    {EventFlag::control, KeyCode::leftControl},
    {EventFlag::option, KeyCode::leftOption},
    {EventFlag::shift, KeyCode::leftShift},
};

// One event never turns the wheel more than this many lines.
constexpr std::int64_t maximumLines = 200;

// How long the pointer rests where it arrived before a press there.
constexpr double arrivalPause = 0.05;

bool isPress(std::uint32_t type) {
    return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
           type == EventType::otherMouseDown;
}

std::uint8_t buttonOf(const InputEvent& event) {
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
        return 1;
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
        return 3;
    default:
        // Button numbers past the right one are X's 2, then 8 and up (4 to 7 are the wheel).
        return event.buttonNumber == 2 ? 2 : static_cast<std::uint8_t>(event.buttonNumber + 5);
    }
}

} // namespace

X11EventPoster::X11EventPoster(std::shared_ptr<X11InputStream> stream,
                               std::function<bool(std::int32_t)> activateProcess, ToRoot toRoot,
                               AreaAt areaAt)
    : stream_(std::move(stream)), activateProcess_(std::move(activateProcess)),
      toRoot_(std::move(toRoot)) {
    // The queue's work holds the stream and the scroller, never the poster.
    X11WheelScroller::Hooks hooks;
    hooks.areaAt = std::move(areaAt);
    hooks.turnWheel = [stream = stream_, toRoot = toRoot_](DesktopPoint point, std::uint8_t button,
                                                           std::int64_t clicks) {
        clicks = std::min(clicks, maximumLines);
        auto back = stream->pointerLocation();
        stream->fakeMotion(toRoot ? toRoot(point) : point);
        for (std::int64_t step = 0; step < clicks; ++step) {
            stream->fakeButton(button, true);
            stream->fakeButton(button, false);
        }
        if (back) {
            stream->fakeMotion(*back);
        }
        stream->flush();
    };
    hooks.pause = [](double seconds) { Scheduler::current().sleep(seconds); };
    scroller_ = std::make_shared<X11WheelScroller>(std::move(hooks));
}

void X11EventPoster::holdModifiers(std::uint64_t flags, bool press) {
    auto table = stream_->keyTable();
    for (auto [flag, code] : modifierKeys) {
        if (flags & flag) {
            if (auto key = table->x11KeyCode(code)) {
                stream_->fakeKey(*key, press);
            }
        }
    }
}

void X11EventPoster::postKey(const InputEvent& event) {
    if (event.keyCode < 0 || event.keyCode > 0xFFFF) {
        return;
    }
    auto key = stream_->keyTable()->x11KeyCode(static_cast<VirtualKeyCode>(event.keyCode));
    if (!key) {
        return;
    }
    auto modifiers = event.flags & EventFlag::shortcutModifiers;
    if (event.type == EventType::keyDown) {
        holdModifiers(modifiers, true);
        stream_->fakeKey(*key, true);
    } else if (event.type == EventType::keyUp) {
        stream_->fakeKey(*key, false);
        holdModifiers(modifiers, false);
    }
    stream_->flush();
}

// An application answers the pointer's arrival (it hides a tooltip, ends a hover) and can drop a
// press that comes in the same instant, which no person's hand makes: a press elsewhere moves
// the pointer first and lets it rest there a moment.
void X11EventPoster::moveBeforePress(DesktopPoint pixel) {
    auto at = stream_->pointerLocation();
    stream_->fakeMotion(pixel);
    auto moved = [](double from, double to) {
        return static_cast<std::int16_t>(from) != static_cast<std::int16_t>(to);
    };
    if (!at || moved(at->x, pixel.x) || moved(at->y, pixel.y)) {
        // A round trip: the server has moved the pointer before the rest begins.
        stream_->pointerLocation();
        Scheduler::current().sleep(arrivalPause);
    }
}

void X11EventPoster::postButton(const InputEvent& event) {
    bool press = isPress(event.type);
    auto modifiers = event.flags & EventFlag::shortcutModifiers;
    if (press) {
        holdModifiers(modifiers, true);
        moveBeforePress(rootOf(event.location));
    } else {
        stream_->fakeMotion(rootOf(event.location));
    }
    stream_->fakeButton(buttonOf(event), press);
    if (!press) {
        holdModifiers(modifiers, false);
    }
    stream_->flush();
}

bool X11EventPoster::postKeyboardEventToProcess(std::int32_t processIdentifier,
                                                const InputEvent& event) {
    if (activateProcess_ && !activateProcess_(processIdentifier)) {
        return false;
    }
    postKey(event);
    return true;
}

std::optional<InputEvent>
X11EventPoster::createMouseEvent(std::uint32_t type, DesktopPoint location, MouseButton button) {
    InputEvent event;
    event.type = type;
    event.location = location;
    event.buttonNumber = button == MouseButton::left ? 0 : 1;
    event.clickState = 1;
    return event;
}

void X11EventPoster::postEvent(const InputEvent& event) {
    if (event.type == EventType::keyDown || event.type == EventType::keyUp) {
        postKey(event);
    } else if (EventType::isMouseButton(event.type)) {
        postButton(event);
    } else if (event.type == EventType::mouseMoved) {
        stream_->fakeMotion(rootOf(event.location));
    }
}

X11EventPoster::~X11EventPoster() {
    // Gestures still queued are dropped; one under way ends within its application's time-out.
    closing_->store(true);
    wheelQueue_.sync([] {});
}

bool X11EventPoster::postScrollWheelEvent(const ScrollWheelEvent& event) {
    // Reading and moving the area under the gesture waits on its application: never on the
    // caller's thread, the main one.
    wheelQueue_.async([scroller = scroller_, closing = closing_, event] {
        if (!closing->load()) {
            scroller->post(event);
        }
    });
    return true;
}

} // namespace tarvello::platform
