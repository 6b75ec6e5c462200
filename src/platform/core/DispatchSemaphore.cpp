#include "platform/core/DispatchSemaphore.h"

#include "platform/core/Scheduler.h"

namespace tarvello::platform {

DispatchSemaphore::DispatchSemaphore(long value) : state_(std::make_shared<State>()) {
    state_->value = value;
}

void DispatchSemaphore::signal() const {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->value;
    }
    state_->condition.notify_one();
}

bool DispatchSemaphore::wait(double timeoutSeconds) const {
    auto state = state_;
    std::unique_lock lock(state->mutex);
    bool signalled = Scheduler::current().waitUntil(
        lock, state->condition, [&] { return state->value > 0; }, timeoutSeconds);
    if (!signalled) {
        return false;
    }
    --state->value;
    return true;
}

} // namespace tarvello::platform
