#pragma once

#include <memory>

namespace tarvello {

// The running-application set's second look at windows the window server may have forgotten;
// an application's window refresh asks for it.
class StaleWindowCleanupScheduler {
public:
    virtual ~StaleWindowCleanupScheduler() = default;
    virtual void scheduleStaleWindowCleanup() = 0;

    // Tests put a recorder in place; otherwise the shared running-application set is asked.
    static void install(std::weak_ptr<StaleWindowCleanupScheduler> scheduler);
    static std::shared_ptr<StaleWindowCleanupScheduler> current();
};

} // namespace tarvello
