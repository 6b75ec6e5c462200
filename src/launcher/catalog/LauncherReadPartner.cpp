#include "launcher/catalog/LauncherReadPartner.h"

namespace tarvello {

LauncherReadPartner& LauncherReadPartner::shared() {
    static LauncherReadPartner partner;
    return partner;
}

LauncherReadPartner::LauncherReadPartner() : thread_([this] { serve(); }) {}

LauncherReadPartner::~LauncherReadPartner() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LauncherReadPartner::readInParts(std::size_t parts,
                                      const std::function<void(std::size_t)>& read) {
    std::atomic<std::size_t> next{0};
    const std::function<void()> take = [&] {
        for (auto part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
            read(part);
        }
    };
    std::unique_lock reader(reader_, std::try_to_lock);
    if (!reader) {
        take();
        return;
    }
    {
        std::lock_guard lock(lock_);
        task_ = &take;
        failure_ = nullptr;
    }
    wake_.notify_one();
    std::exception_ptr own;
    try {
        take();
    } catch (...) {
        own = std::current_exception();
        // The partner takes no part after this one.
        next.store(parts);
    }
    std::unique_lock lock(lock_);
    ended_.wait(lock, [&] { return task_ == nullptr; });
    if (own) {
        std::rethrow_exception(own);
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void LauncherReadPartner::serve() {
    std::unique_lock lock(lock_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || task_ != nullptr; });
        if (stopping_) {
            return;
        }
        const auto* task = task_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*task)();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        task_ = nullptr;
        ended_.notify_one();
    }
}

} // namespace tarvello
