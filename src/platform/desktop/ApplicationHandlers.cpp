#include "platform/desktop/ApplicationHandlers.h"

#include <stdexcept>

namespace tarvello::platform {

ServiceSlot<ApplicationHandlers>& ApplicationHandlers::serviceSlot() {
    static ServiceSlot<ApplicationHandlers> slot([]() -> std::shared_ptr<ApplicationHandlers> {
        throw std::logic_error("no application handlers are installed");
    });
    return slot;
}

ApplicationHandlers& ApplicationHandlers::current() {
    return serviceSlot().get();
}

} // namespace tarvello::platform
