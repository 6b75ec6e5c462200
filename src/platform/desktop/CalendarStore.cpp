#include "platform/desktop/CalendarStore.h"

#include "platform/core/ServiceSlot.h"

#include <stdexcept>

namespace tarvello::platform {

namespace {

ServiceSlot<CalendarStore>& slot() {
    static ServiceSlot<CalendarStore> instance([]() -> std::shared_ptr<CalendarStore> {
        throw std::logic_error("no calendar store is installed");
    });
    return instance;
}

} // namespace

CalendarStore& CalendarStore::current() {
    return slot().get();
}

std::shared_ptr<CalendarStore> CalendarStore::install(std::shared_ptr<CalendarStore> store) {
    return slot().replace(std::move(store));
}

} // namespace tarvello::platform
