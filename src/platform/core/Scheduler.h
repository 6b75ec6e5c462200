#pragma once

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ServiceSlot.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tarvello::platform {

// Executes the work of every DispatchQueue and owns the clock. The program installs a
// RealScheduler (threads, real time); tests install a TestScheduler (virtual time, one thread).
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual Clock& clock() = 0;
    virtual void submit(const QueueDescriptor& queue, WorkItemPtr item, double delaySeconds,
                        double leewaySeconds) = 0;
    // Delayed work on a serial background queue whose own worker may wait for it, so that work
    // recurring on one queue costs one wake-up instead of two; by default the same as submit.
    virtual void submitWaitingOnQueue(const QueueDescriptor& queue, WorkItemPtr item,
                                      double delaySeconds, double leewaySeconds) {
        submit(queue, std::move(item), delaySeconds, leewaySeconds);
    }
    virtual void runSync(const QueueDescriptor& queue, const std::function<void()>& block) = 0;
    virtual bool isMainThread() const = 0;

    // Blocks until `ready` holds (checked with `lock` held) or the timeout passes; a negative
    // timeout waits for ever. Whoever makes `ready` true must notify `condition` under `lock`.
    // Returns whether `ready` holds: a scheduler that shuts down ends every wait early.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                           const std::function<bool()>& ready, double timeoutSeconds) = 0;

    // A blocking call that takes this long (real sleep, or virtual time in tests).
    virtual void sleep(double seconds) = 0;

    static Scheduler& current();
    // A RealScheduler until another is put in place.
    static ServiceSlot<Scheduler>& serviceSlot();
};

using ScopedScheduler = ScopedServiceOverride<Scheduler>;

} // namespace tarvello::platform
