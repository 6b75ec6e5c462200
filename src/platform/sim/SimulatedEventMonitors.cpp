#include "platform/sim/SimulatedEventMonitors.h"

#include <thread>

namespace tarvello::platform {

ScreenPoint SimulatedEventMonitors::mouseLocation() const {
    std::lock_guard lock(lock_);
    return location_;
}

void SimulatedEventMonitors::setMouseLocation(ScreenPoint location) {
    std::lock_guard lock(lock_);
    location_ = location;
}

std::optional<MonitoredEvent> SimulatedEventMonitors::postLocalEvent(MonitoredEvent event) {
    setMouseLocation(event.location);
    return deliverLocal(event);
}

void SimulatedEventMonitors::postGlobalEvent(MonitoredEvent event, DeliveryThread thread) {
    setMouseLocation(event.location);
    event.windowNumber.reset();
    if (thread == DeliveryThread::main) {
        deliverGlobal(event);
        return;
    }
    std::thread delivery([this, event] { deliverGlobal(event); });
    delivery.join();
}

} // namespace tarvello::platform
