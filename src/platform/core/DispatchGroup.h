#pragma once

#include "platform/core/DispatchQueue.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvello::platform {

// Counts outstanding branches of work; notify blocks run on their queue once the count is zero.
// Copies share one count.
class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // An unbalanced leave is ignored rather than driving the count negative.
    void leave() const;
    void notify(const DispatchQueue& queue, std::function<void()> block) const;
    bool wait(double timeoutSeconds = -1) const;
    int outstanding() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        int count = 0;
        std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
    };
    std::shared_ptr<State> state_;
};

} // namespace tarvello::platform
