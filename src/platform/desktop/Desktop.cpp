#include "platform/desktop/Desktop.h"

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/DockService.h"

#include <stdexcept>

namespace tarvello::platform {

namespace {

ServiceSlot<Desktop>& slot() {
    static ServiceSlot<Desktop> instance(
        []() -> std::shared_ptr<Desktop> { throw std::logic_error("no desktop is installed"); });
    return instance;
}

} // namespace

Desktop& Desktop::current() {
    return slot().get();
}

std::shared_ptr<Desktop> Desktop::install(std::shared_ptr<Desktop> desktop) {
    return slot().replace(std::move(desktop));
}

DockService& DockService::current() {
    return Desktop::current().dock();
}

} // namespace tarvello::platform
