#include "platform/core/Scheduler.h"

#include "platform/core/RealScheduler.h"

namespace tarvello::platform {

Scheduler& Scheduler::current() {
    return serviceSlot().get();
}

ServiceSlot<Scheduler>& Scheduler::serviceSlot() {
    static ServiceSlot<Scheduler> slot([] { return std::make_shared<RealScheduler>(); });
    return slot;
}

} // namespace tarvello::platform
