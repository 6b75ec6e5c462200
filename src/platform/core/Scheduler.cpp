#include "platform/core/Scheduler.h"

#include "platform/core/RealScheduler.h"

#include <atomic>

namespace tarvello::platform {

namespace {

std::mutex installMutex;
std::shared_ptr<Scheduler> installed;
std::atomic<Scheduler*> currentScheduler{nullptr};

} // namespace

Scheduler& Scheduler::current() {
    if (auto* scheduler = currentScheduler.load(std::memory_order_acquire)) {
        return *scheduler;
    }
    std::lock_guard lock(installMutex);
    if (!installed) {
        installed = std::make_shared<RealScheduler>();
        currentScheduler.store(installed.get(), std::memory_order_release);
    }
    return *installed;
}

std::shared_ptr<Scheduler> Scheduler::install(std::shared_ptr<Scheduler> scheduler) {
    std::lock_guard lock(installMutex);
    auto previous = std::move(installed);
    installed = std::move(scheduler);
    currentScheduler.store(installed.get(), std::memory_order_release);
    return previous;
}

} // namespace tarvello::platform
