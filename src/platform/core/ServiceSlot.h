#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// Holds the process-wide instance of a replaceable service: created by its factory on first
// use, replaceable by tests. Reads are lock-free once the instance exists.
template <class T>
class ServiceSlot {
public:
    explicit ServiceSlot(std::function<std::shared_ptr<T>()> factory)
        : factory_(std::move(factory)) {}

    T& get() {
        if (auto* value = raw_.load(std::memory_order_acquire)) {
            return *value;
        }
        std::lock_guard lock(mutex_);
        if (!owner_) {
            owner_ = factory_();
            raw_.store(owner_.get(), std::memory_order_release);
        }
        return *owner_;
    }

    std::shared_ptr<T> shared() {
        get();
        std::lock_guard lock(mutex_);
        return owner_;
    }

    // Puts `value` in place (null restores the factory's default on next use); returns the old.
    std::shared_ptr<T> replace(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        auto previous = std::move(owner_);
        owner_ = std::move(value);
        raw_.store(owner_.get(), std::memory_order_release);
        return previous;
    }

private:
    std::function<std::shared_ptr<T>()> factory_;
    std::mutex mutex_;
    std::shared_ptr<T> owner_;
    std::atomic<T*> raw_{nullptr};
};

} // namespace tarvello::platform
