#pragma once

#include "platform/core/DispatchQueue.h"
#include "platform/core/Scheduler.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvello::platform {

// Synchronous reads from an owner's own thread on another queue, which the owner can cancel. A
// read cancelled before its block began answers the fallback at once, so an owner that joins
// its thread from that queue never waits for a thread that waits for it. A block that began is
// waited for: its queue is running it.
class CancellableSync final {
public:
    template <class T>
    T read(const DispatchQueue& queue, std::function<T()> block, T cancelled) {
        auto state = state_;
        auto hop = std::make_shared<Hop<T>>();
        {
            std::lock_guard lock(state->mutex);
            if (state->isCancelled) {
                return cancelled;
            }
        }
        queue.async([state, hop, block = std::move(block)] {
            {
                std::lock_guard lock(state->mutex);
                if (hop->isAbandoned) {
                    return;
                }
                hop->hasStarted = true;
            }
            auto value = block();
            std::lock_guard lock(state->mutex);
            hop->value = std::move(value);
            state->condition.notify_all();
        });
        std::unique_lock lock(state->mutex);
        // Also ended by the scheduler's shutdown, after which the block may never run.
        Scheduler::current().waitUntil(
            lock, state->condition,
            [&] { return hop->value || (state->isCancelled && !hop->hasStarted); }, -1);
        if (!hop->value && !hop->hasStarted) {
            hop->isAbandoned = true;
            return cancelled;
        }
        state->condition.wait(lock, [&] { return hop->value.has_value(); });
        return std::move(*hop->value);
    }

    // Reads waiting now and later ones answer their fallback, until reopen().
    void cancel();
    void reopen();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        bool isCancelled = false;
    };
    template <class T>
    struct Hop {
        bool hasStarted = false;
        bool isAbandoned = false;
        std::optional<T> value;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tarvello::platform
