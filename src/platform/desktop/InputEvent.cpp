#include "platform/desktop/InputEvent.h"

namespace tarvello::platform {

namespace {

template <class Event>
auto& fieldOf(Event& event, EventField field) {
    switch (field) {
    case EventField::mouseEventNumber:
        return event.mouseEventNumber;
    case EventField::mouseEventClickState:
        return event.clickState;
    case EventField::mouseEventButtonNumber:
        return event.buttonNumber;
    case EventField::keyboardEventAutorepeat:
        return event.autorepeat;
    case EventField::keyboardEventKeycode:
        return event.keyCode;
    case EventField::keyboardEventKeyboardType:
        return event.keyboardType;
    case EventField::eventTargetProcessSerialNumber:
        return event.targetProcessSerialNumber;
    case EventField::eventTargetUnixProcessID:
        return event.targetProcessIdentifier;
    case EventField::eventSourceUserData:
        return event.userData;
    case EventField::mouseEventWindowUnderMousePointer:
        return event.windowUnderPointer;
    case EventField::mouseEventWindowUnderMousePointerThatCanHandleThisEvent:
        break;
    }
    return event.windowUnderPointerThatCanHandle;
}

} // namespace

std::int64_t InputEvent::integerValueField(EventField field) const {
    return fieldOf(*this, field);
}

void InputEvent::setIntegerValueField(EventField field, std::int64_t value) {
    fieldOf(*this, field) = value;
}

} // namespace tarvello::platform
