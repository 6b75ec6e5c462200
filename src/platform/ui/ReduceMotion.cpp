#include "platform/ui/ReduceMotion.h"

#include <atomic>

namespace tarvello::platform {

namespace {

std::atomic<bool> reducesMotion{false};

} // namespace

bool accessibilityDisplayShouldReduceMotion() {
    return reducesMotion.load(std::memory_order_relaxed);
}

void setAccessibilityDisplayShouldReduceMotion(bool reduce) {
    reducesMotion.store(reduce, std::memory_order_relaxed);
}

ScopedReduceMotion::ScopedReduceMotion(bool reduce)
    : previous_(accessibilityDisplayShouldReduceMotion()) {
    setAccessibilityDisplayShouldReduceMotion(reduce);
}

ScopedReduceMotion::~ScopedReduceMotion() {
    setAccessibilityDisplayShouldReduceMotion(previous_);
}

} // namespace tarvello::platform
