#include "platform/core/DispatchGroup.h"

#include "platform/core/Scheduler.h"

namespace tarvello::platform {

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() const {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() const {
    // A waiter woken by the last leave may destroy its group at once: the state is kept here
    // until the waiters are notified.
    auto state = state_;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> due;
    {
        std::lock_guard lock(state->mutex);
        if (state->count == 0) {
            return;
        }
        if (--state->count == 0) {
            due.swap(state->notifications);
        }
    }
    state->condition.notify_all();
    for (auto& [queue, block] : due) {
        queue.async(std::move(block));
    }
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

bool DispatchGroup::wait(double timeoutSeconds) const {
    auto state = state_;
    std::unique_lock lock(state->mutex);
    return Scheduler::current().waitUntil(
        lock, state->condition, [&] { return state->count == 0; }, timeoutSeconds);
}

int DispatchGroup::outstanding() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

} // namespace tarvello::platform
