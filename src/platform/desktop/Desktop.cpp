#include "platform/desktop/Desktop.h"

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/DockService.h"

#include <atomic>
#include <stdexcept>

namespace tarvello::platform {

namespace {

ServiceSlot<Desktop>& slot() {
    static ServiceSlot<Desktop> instance(
        []() -> std::shared_ptr<Desktop> { throw std::logic_error("no desktop is installed"); });
    return instance;
}

std::atomic<std::uint64_t> installs{0};

} // namespace

Desktop& Desktop::current() {
    return slot().get();
}

std::shared_ptr<Desktop> Desktop::install(std::shared_ptr<Desktop> desktop) {
    auto previous = slot().replace(std::move(desktop));
    installs.fetch_add(1, std::memory_order_acq_rel);
    return previous;
}

std::uint64_t Desktop::installCount() {
    return installs.load(std::memory_order_acquire);
}

DockService& DockService::current() {
    return Desktop::current().dock();
}

} // namespace tarvello::platform
