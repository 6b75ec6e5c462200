#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// A counting semaphore whose waits honour the installed scheduler's time. Copies share one
// count, so a late signal from abandoned work lands safely.
class DispatchSemaphore {
public:
    explicit DispatchSemaphore(long value = 0);

    void signal() const;
    // Waits for a signal; a negative timeout waits for ever. False when it timed out.
    bool wait(double timeoutSeconds = -1) const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        long value = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace tarvello::platform
