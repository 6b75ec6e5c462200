#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvello::testing {

// Waits on real threads end by a deadline, so a regression fails the test with a message
// instead of hanging the run until CI gives up.
inline constexpr std::chrono::milliseconds realWaitDeadline{20000};

// Checks `condition` about every millisecond, running `between` (a turn of an event loop, say)
// in the meantime, until it holds or the deadline passes. A missed deadline fails the test.
inline bool eventually(const std::function<bool()>& condition, std::string_view what,
                       const std::function<void()>& between = {},
                       std::chrono::milliseconds deadline = realWaitDeadline) {
    auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            ADD_FAILURE() << what << ": still not so after " << deadline.count() << " ms";
            return false;
        }
        if (between) {
            between();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The value of a future that a real thread fulfils, or T{} and a test failure once the deadline
// passes.
template <class T>
T valueWithin(std::future<T> future, std::string_view what,
              std::chrono::milliseconds deadline = realWaitDeadline) {
    if (future.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << what << ": no answer after " << deadline.count() << " ms";
        return T{};
    }
    return future.get();
}

// Real threads that the test joins by a deadline. A thread still running then cannot be stopped
// or left behind safely, so the test fails and the process ends at once with the message.
class RealThreads final {
public:
    RealThreads() = default;
    ~RealThreads() { joinAll("threads left running at the end of the test"); }
    RealThreads(const RealThreads&) = delete;
    RealThreads& operator=(const RealThreads&) = delete;

    void start(std::function<void()> body) {
        threads_.emplace_back([body = std::move(body), ended = ended_] {
            body();
            std::lock_guard lock(ended->mutex);
            ++ended->count;
            ended->condition.notify_all();
        });
    }

    void joinAll(std::string_view what, std::chrono::milliseconds deadline = realWaitDeadline) {
        std::unique_lock lock(ended_->mutex);
        if (!ended_->condition.wait_for(lock, deadline,
                                        [this] { return ended_->count == threads_.size(); })) {
            ADD_FAILURE() << what << ": " << threads_.size() - ended_->count
                          << " thread(s) still running after " << deadline.count() << " ms";
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        }
        lock.unlock();
        for (auto& thread : threads_) {
            thread.join();
        }
        threads_.clear();
        ended_->count = 0;
    }

private:
    struct Ended {
        std::mutex mutex;
        std::condition_variable condition;
        std::size_t count = 0;
    };
    std::shared_ptr<Ended> ended_ = std::make_shared<Ended>();
    std::vector<std::thread> threads_;
};

} // namespace tarvello::testing
