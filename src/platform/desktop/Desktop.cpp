#include "platform/desktop/Desktop.h"

#include "platform/desktop/DockService.h"

#include <stdexcept>

namespace tarvello::platform {

Desktop& Desktop::current() {
    return serviceSlot().get();
}

ServiceSlot<Desktop>& Desktop::serviceSlot() {
    static ServiceSlot<Desktop> instance(
        []() -> std::shared_ptr<Desktop> { throw std::logic_error("no desktop is installed"); });
    return instance;
}

std::uint64_t Desktop::installCount() {
    return serviceSlot().generation();
}

DockService& DockService::current() {
    return Desktop::current().dock();
}

} // namespace tarvello::platform
