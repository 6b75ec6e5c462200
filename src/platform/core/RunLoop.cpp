#include "platform/core/RunLoop.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tarvello::platform {

RunLoop::RunLoop() : wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RunLoop::~RunLoop() {
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

void RunLoop::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeDescriptor_, &one, sizeof one);
}

void RunLoop::perform(std::function<void()> block) {
    bool sleeping;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        blocks_.push_back(std::move(block));
        sleeping = sleeping_;
    }
    if (sleeping) {
        wake();
    }
}

std::shared_ptr<RunLoop::Reader> RunLoop::readerOf(int descriptor) const {
    for (const auto& reader : readers_) {
        if (reader->descriptor == descriptor) {
            return reader;
        }
    }
    return nullptr;
}

void RunLoop::sleep(std::unique_lock<std::mutex>& lock, std::vector<pollfd>& polled) {
    polled.clear();
    polled.push_back({wakeDescriptor_, POLLIN, 0});
    for (const auto& reader : readers_) {
        polled.push_back({reader->descriptor, POLLIN, 0});
    }
    sleeping_ = true;
    lock.unlock();
    // Without a descriptor to be woken through (none was left to make one), it looks again
    // every millisecond.
    int ready = poll(polled.data(), polled.size(), wakeDescriptor_ < 0 ? 1 : -1);
    lock.lock();
    sleeping_ = false;
    if (ready <= 0) {
        return;
    }
    if (polled[0].revents & POLLIN) {
        std::uint64_t count;
        [[maybe_unused]] auto read = ::read(wakeDescriptor_, &count, sizeof count);
    }
    for (std::size_t index = 1; index < polled.size() && !stopped_; ++index) {
        if (polled[index].revents == 0) {
            continue;
        }
        // One removed meanwhile is not read.
        if (auto reader = readerOf(polled[index].fd)) {
            lock.unlock();
            reader->readable();
            reader.reset();
            lock.lock();
        }
    }
}

void RunLoop::run() {
    std::unique_lock lock(mutex_);
    if (stopped_) {
        return;
    }
    running_ = true;
    thread_ = std::this_thread::get_id();
    // Made once: a wait allocates nothing while the set of readers stays small.
    std::vector<pollfd> polled;
    polled.reserve(8);
    while (!stopped_) {
        // Blocks first: one queued before data arrived stays before what that data brings.
        if (blocks_.empty()) {
            sleep(lock, polled);
            continue;
        }
        {
            auto block = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            block();
        }
        lock.lock();
    }
    blocks_.clear();
    running_ = false;
    thread_ = {};
}

void RunLoop::stop() {
    std::deque<std::function<void()>> dropped;
    std::vector<std::shared_ptr<Reader>> readers;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(blocks_);
        readers.swap(readers_);
    }
    wake();
    for (const auto& reader : readers) {
        if (reader->stopped) {
            reader->stopped();
        }
    }
}

bool RunLoop::addDescriptor(int descriptor, std::function<void()> readable,
                            std::function<void()> stopped) {
    bool sleeping;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return false;
        }
        std::erase_if(readers_,
                      [&](const auto& reader) { return reader->descriptor == descriptor; });
        readers_.push_back(
            std::make_shared<Reader>(Reader{descriptor, std::move(readable), std::move(stopped)}));
        sleeping = sleeping_;
    }
    // A loop asleep waits on the descriptors it had.
    if (sleeping) {
        wake();
    }
    return true;
}

void RunLoop::removeDescriptor(int descriptor) {
    std::vector<std::shared_ptr<Reader>> removed;
    bool sleeping;
    {
        std::lock_guard lock(mutex_);
        auto kept =
            std::stable_partition(readers_.begin(), readers_.end(), [&](const auto& reader) {
                return reader->descriptor != descriptor;
            });
        removed.assign(std::make_move_iterator(kept), std::make_move_iterator(readers_.end()));
        readers_.erase(kept, readers_.end());
        sleeping = sleeping_ && !removed.empty();
    }
    // Asleep, it would still wait on the descriptor and wake for its next data.
    if (sleeping) {
        wake();
    }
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
