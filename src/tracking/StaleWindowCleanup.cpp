#include "tracking/StaleWindowCleanup.h"

#include "tracking/Applications.h"

namespace tarvello {

namespace {

// Main thread only, like the window model that reads it.
std::weak_ptr<StaleWindowCleanupScheduler>& installed() {
    static std::weak_ptr<StaleWindowCleanupScheduler> scheduler;
    return scheduler;
}

} // namespace

void StaleWindowCleanupScheduler::install(std::weak_ptr<StaleWindowCleanupScheduler> scheduler) {
    installed() = std::move(scheduler);
}

std::shared_ptr<StaleWindowCleanupScheduler> StaleWindowCleanupScheduler::current() {
    if (auto scheduler = installed().lock()) {
        return scheduler;
    }
    return Applications::serviceSlot().shared();
}

} // namespace tarvello
