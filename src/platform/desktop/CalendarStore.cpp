#include "platform/desktop/CalendarStore.h"

#include <stdexcept>

namespace tarvello::platform {

CalendarStore& CalendarStore::current() {
    return serviceSlot().get();
}

ServiceSlot<CalendarStore>& CalendarStore::serviceSlot() {
    static ServiceSlot<CalendarStore> instance([]() -> std::shared_ptr<CalendarStore> {
        throw std::logic_error("no calendar store is installed");
    });
    return instance;
}

} // namespace tarvello::platform
