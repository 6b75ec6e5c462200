#pragma once

#include <memory>

namespace tarvello {

// The running-application set's second look at windows the window server may have forgotten;
// an application's window refresh asks for it.
class StaleWindowCleanupScheduler {
public:
    virtual ~StaleWindowCleanupScheduler() = default;
    virtual void scheduleStaleWindowCleanup() = 0;

    // The set installs itself; nothing is asked while none is installed.
    static void install(std::weak_ptr<StaleWindowCleanupScheduler> scheduler);
    static std::shared_ptr<StaleWindowCleanupScheduler> current();
};

} // namespace tarvello
