#include "keyboard/KeyboardLayoutCache.h"

#include "platform/core/DispatchQueue.h"

#include <stdexcept>

namespace tarvello {

platform::ServiceSlot<KeyboardLayoutCache>& KeyboardLayoutCache::serviceSlot() {
    static platform::ServiceSlot<KeyboardLayoutCache> slot(
        [] { return std::make_shared<KeyboardLayoutCache>(); });
    return slot;
}

void KeyboardLayoutCache::startObserving() {
    if (!platform::MainQueue::isMainThread()) {
        std::weak_ptr<KeyboardLayoutCache> weak = weak_from_this();
        platform::MainQueue::async([weak] {
            if (auto cache = weak.lock()) {
                cache->startObservingOnMain();
            }
        });
        return;
    }
    startObservingOnMain();
}

void KeyboardLayoutCache::startObservingOnMain() {
    refresh();
    {
        std::lock_guard guard(lock_);
        if (isObserving_) {
            return;
        }
        isObserving_ = true;
    }
    std::weak_ptr<KeyboardLayoutCache> weak = weak_from_this();
    observer_ = platform::InputSources::current().notificationCenter().addObserver(
        platform::selectedKeyboardInputSourceDidChangeNotification, nullptr,
        platform::DispatchQueue::main(), [weak](const platform::Notification&) {
            if (auto cache = weak.lock()) {
                cache->refresh();
            }
        });
}

void KeyboardLayoutCache::refresh() {
    platform::KeyboardLayoutPtr layout;
    try {
        layout = platform::InputSources::current().currentKeyboardLayout();
    } catch (const std::logic_error&) {
        layout = nullptr;
    }
    std::lock_guard guard(lock_);
    layoutData_ = std::move(layout);
}

platform::KeyboardLayoutPtr KeyboardLayoutCache::layoutDataSnapshot() const {
    std::lock_guard guard(lock_);
    return layoutData_;
}

bool KeyboardLayoutCache::isObserving() const {
    std::lock_guard guard(lock_);
    return isObserving_;
}

} // namespace tarvello
