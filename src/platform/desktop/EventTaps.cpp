#include "platform/desktop/EventTaps.h"

#include "platform/desktop/Desktop.h"

namespace tarvello::platform {

EventTaps& EventTaps::current() {
    return Desktop::current().eventTaps();
}

EventPoster& EventPoster::current() {
    return Desktop::current().eventPoster();
}

} // namespace tarvello::platform
