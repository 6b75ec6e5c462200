#include "platform/desktop/Bookmarks.h"

#include <stdexcept>

namespace tarvello::platform {

ServiceSlot<Bookmarks>& Bookmarks::serviceSlot() {
    static ServiceSlot<Bookmarks> slot([]() -> std::shared_ptr<Bookmarks> {
        throw std::logic_error("no bookmarks are installed");
    });
    return slot;
}

Bookmarks& Bookmarks::current() {
    return serviceSlot().get();
}

} // namespace tarvello::platform
