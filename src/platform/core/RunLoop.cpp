#include "platform/core/RunLoop.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tarvello::platform {

void RunLoop::perform(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        blocks_.push_back(std::move(block));
    }
    wake_.notify_one();
}

void RunLoop::run() {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return;
    }
    running_ = true;
    thread_ = std::this_thread::get_id();
    while (true) {
        wake_.wait(lock, [this] { return stopped_ || !blocks_.empty(); });
        if (stopped_) {
            break;
        }
        auto block = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        block();
        lock.lock();
    }
    blocks_.clear();
    running_ = false;
    thread_ = {};
}

void RunLoop::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(blocks_);
    }
    wake_.notify_all();
}

bool RunLoop::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool RunLoop::isStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool RunLoop::isCurrent() const {
    std::lock_guard lock(mutex_);
    return running_ && thread_ == std::this_thread::get_id();
}

void setCurrentThreadName(const char* name) {
    std::string shortName(name, std::min<std::size_t>(std::strlen(name), 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
}

} // namespace tarvello::platform
