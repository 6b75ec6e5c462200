#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::testing {

// Real threads on a shared machine run as fast as its load lets them. A wait for them ends as
// soon as what it waits for happens; it fails only after a long time without it (or, where the
// wait can see progress, without progress), so that a deadlock fails the test with a message
// instead of hanging the run until CI gives up.
inline constexpr std::chrono::milliseconds realWaitDeadline{120000};
// The whole of a wait that keeps seeing progress, below the 600 s a test entry may take.
inline constexpr std::chrono::milliseconds realWaitOuterBound{480000};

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

    // Waits until every thread has ended. A thread that ends, or a change of `progress` (a count
    // the threads raise as they work), counts as progress; the wait fails after `quiet` without
    // any, or after the outer bound.
    void joinAll(std::string_view what, const std::function<std::uint64_t()>& progress = {},
                 std::chrono::milliseconds quiet = realWaitDeadline) {
        auto start = std::chrono::steady_clock::now();
        auto lastProgress = start;
        auto seen = std::pair<std::size_t, std::uint64_t>{0, progress ? progress() : 0};
        std::unique_lock lock(ended_->mutex);
        while (ended_->count != threads_.size()) {
            ended_->condition.wait_for(lock, std::chrono::milliseconds(100));
            auto now = std::chrono::steady_clock::now();
            auto current = std::pair{ended_->count, progress ? progress() : std::uint64_t{0}};
            if (current != seen) {
                seen = current;
                lastProgress = now;
            }
            if (ended_->count != threads_.size() &&
                (now - lastProgress >= quiet || now - start >= realWaitOuterBound)) {
                ADD_FAILURE() << what << ": " << threads_.size() - ended_->count
                              << " thread(s) still running, without progress for "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(now -
                                                                                       lastProgress)
                                     .count()
                              << " ms";
                std::fflush(nullptr);
                std::_Exit(EXIT_FAILURE);
            }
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
