#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarvello::platform {

// A real thread on which the test scheduler runs one background task at a time. It runs only
// while the scheduler hands it the turn, so nothing overlaps; a blocking call parks it and gives
// the turn back, which lets one task wait in virtual time while others go on.
class TestTaskThread final {
public:
    enum class Stop { finished, parked, hop };

    // What a parked task waits for: its wake time in virtual uptime (none: for ever) or
    // `ready`, which the scheduler checks on its own thread.
    struct Wait {
        std::optional<std::uint64_t> wake;
        std::function<bool()> ready;
    };

    explicit TestTaskThread(const void* owner);
    ~TestTaskThread(); // only for a thread that is not parked
    TestTaskThread(const TestTaskThread&) = delete;
    TestTaskThread& operator=(const TestTaskThread&) = delete;

    // A parked task can never be finished safely once its scheduler is gone: the thread stays
    // blocked for the rest of the process and is never touched again. The same goes for a
    // thread of the parent in a forked child, where it does not exist.
    static void abandon(std::unique_ptr<TestTaskThread> thread);
    bool livesInThisProcess() const;

    // The task thread the caller runs on, if any.
    static TestTaskThread* current();
    const void* owner() const { return owner_; }
    std::uint64_t queueIdentifier() const { return queueIdentifier_; }

    // Scheduler side: each returns once the task finished, parked or asks for a hop.
    Stop run(std::uint64_t queueIdentifier, std::function<void()> job);
    Stop resume();
    const Wait& wait() const { return wait_; }
    // Runs the block a task asked to run on the scheduler's thread; its failure goes back to
    // the task.
    void runHop();
    std::exception_ptr takeFailure();

    // Task side.
    void park(Wait wait);
    // The task it runs next without giving the turn back belongs to this queue.
    void moveToQueue(std::uint64_t queueIdentifier) { queueIdentifier_ = queueIdentifier; }
    void hop(const std::function<void()>& block);

private:
    void loop();
    Stop handTurn();
    void yieldTurn(Stop stop);

    const void* owner_;
    int process_;
    std::uint64_t queueIdentifier_ = 0;
    std::mutex mutex_;
    std::condition_variable condition_;
    bool turn_ = false;
    bool quit_ = false;
    Stop stop_ = Stop::finished;
    std::function<void()> job_;
    Wait wait_;
    const std::function<void()>* hopBlock_ = nullptr;
    std::exception_ptr hopFailure_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace tarvello::platform
