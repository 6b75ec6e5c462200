#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvello::platform {

// Every slot that has held an instance, in the order each first did. The program releases them
// in reverse at its end, while what they need is still there, rather than leaving them to the
// order in which the statics that hold them are destroyed.
class ServiceSlots final {
public:
    static void remember(std::function<void()> release);
    // Empties every remembered slot on the calling thread, the last filled first; a slot first
    // filled while this runs is emptied too.
    static void releaseAll();
};

// Holds the process-wide instance of a replaceable service: created by its factory on first
// use, replaceable by the program at launch and by tests for a scope (ScopedServiceOverride).
// Reads are lock-free once the instance exists. A service exposes its slot as
// `static ServiceSlot<Service>& serviceSlot()`.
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
            rememberOnce();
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
        generation_.fetch_add(1, std::memory_order_acq_rel);
        if (owner_) {
            rememberOnce();
        }
        return previous;
    }

    // Raised by every replace: what a reader cached from one instance is read again from the next.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

private:
    void rememberOnce() {
        if (!remembered_.exchange(true, std::memory_order_acq_rel)) {
            ServiceSlots::remember([this] { replace(nullptr); });
        }
    }

    std::function<std::shared_ptr<T>()> factory_;
    std::mutex mutex_;
    std::shared_ptr<T> owner_;
    std::atomic<T*> raw_{nullptr};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> remembered_{false};
};

// Puts an instance in a service's slot for a scope and the previous one back at its end, also
// when a failing assertion or an exception leaves the scope early.
template <class Service>
class ScopedServiceOverride final {
public:
    explicit ScopedServiceOverride(std::shared_ptr<Service> value)
        : ScopedServiceOverride(Service::serviceSlot(), std::move(value)) {}
    ScopedServiceOverride(ServiceSlot<Service>& slot, std::shared_ptr<Service> value)
        : slot_(slot), previous_(slot.replace(std::move(value))) {}
    ~ScopedServiceOverride() { slot_.replace(std::move(previous_)); }
    ScopedServiceOverride(const ScopedServiceOverride&) = delete;
    ScopedServiceOverride& operator=(const ScopedServiceOverride&) = delete;

private:
    ServiceSlot<Service>& slot_;
    std::shared_ptr<Service> previous_;
};

} // namespace tarvello::platform
