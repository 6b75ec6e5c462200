#include "platform/core/TestTaskThread.h"

#include <unistd.h>

namespace tarvello::platform {

namespace {

thread_local TestTaskThread* currentTaskThread = nullptr;

} // namespace

TestTaskThread::TestTaskThread(const void* owner)
    : owner_(owner), process_(::getpid()), thread_([this] { loop(); }) {}

TestTaskThread::~TestTaskThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    condition_.notify_all();
    thread_.join();
}

bool TestTaskThread::livesInThisProcess() const {
    return process_ == ::getpid();
}

void TestTaskThread::abandon(std::unique_ptr<TestTaskThread> thread) {
    if (thread->livesInThisProcess()) {
        thread->thread_.detach();
    }
    // Still referenced by its blocked thread's stack.
    (void)thread.release();
}

TestTaskThread* TestTaskThread::current() {
    return currentTaskThread;
}

void TestTaskThread::loop() {
    currentTaskThread = this;
    std::unique_lock lock(mutex_);
    while (true) {
        condition_.wait(lock, [this] { return turn_ || quit_; });
        if (!turn_) {
            return;
        }
        auto job = std::move(job_);
        lock.unlock();
        try {
            job();
        } catch (...) {
            failure_ = std::current_exception();
        }
        // The job's captures go on this thread, before the scheduler carries on.
        job = nullptr;
        lock.lock();
        stop_ = Stop::finished;
        turn_ = false;
        condition_.notify_all();
    }
}

TestTaskThread::Stop TestTaskThread::handTurn() {
    std::unique_lock lock(mutex_);
    turn_ = true;
    condition_.notify_all();
    condition_.wait(lock, [this] { return !turn_; });
    return stop_;
}

void TestTaskThread::yieldTurn(Stop stop) {
    std::unique_lock lock(mutex_);
    stop_ = stop;
    turn_ = false;
    condition_.notify_all();
    condition_.wait(lock, [this] { return turn_; });
}

TestTaskThread::Stop TestTaskThread::run(std::uint64_t queueIdentifier, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queueIdentifier_ = queueIdentifier;
        job_ = std::move(job);
    }
    return handTurn();
}

TestTaskThread::Stop TestTaskThread::resume() {
    return handTurn();
}

void TestTaskThread::runHop() {
    try {
        (*hopBlock_)();
    } catch (...) {
        hopFailure_ = std::current_exception();
    }
}

std::exception_ptr TestTaskThread::takeFailure() {
    return std::exchange(failure_, nullptr);
}

void TestTaskThread::park(Wait wait) {
    wait_ = std::move(wait);
    yieldTurn(Stop::parked);
    wait_ = {};
}

void TestTaskThread::hop(const std::function<void()>& block) {
    hopBlock_ = &block;
    yieldTurn(Stop::hop);
    hopBlock_ = nullptr;
    if (auto failure = std::exchange(hopFailure_, nullptr)) {
        std::rethrow_exception(failure);
    }
}

} // namespace tarvello::platform
