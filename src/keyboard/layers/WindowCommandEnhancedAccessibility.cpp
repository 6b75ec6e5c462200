#include "keyboard/layers/WindowCommandEnhancedAccessibility.h"

#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"

#include <algorithm>

namespace tarvello {

namespace {

using platform::AXError;

constexpr double firstRetryDelay = 0.025;
constexpr double secondRetryDelay = 0.05;

} // namespace

std::vector<std::pair<WindowCommandEnhancedAccessibilityRecoveryStore::Key,
                      WindowCommandEnhancedAccessibilityRecoveryStore::Lease>>
WindowCommandEnhancedAccessibilityRecoveryStore::snapshot() {
    std::lock_guard guard(lock_);
    return {leases_.begin(), leases_.end()};
}

std::optional<WindowCommandEnhancedAccessibilityRecoveryStore::Lease>
WindowCommandEnhancedAccessibilityRecoveryStore::lease(const Key& key) {
    std::lock_guard guard(lock_);
    auto found = leases_.find(key);
    if (found == leases_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void WindowCommandEnhancedAccessibilityRecoveryStore::store(const Key& key, const Lease& lease) {
    std::lock_guard guard(lock_);
    leases_[key] = lease;
}

void WindowCommandEnhancedAccessibilityRecoveryStore::remove(const Key& key) {
    std::lock_guard guard(lock_);
    leases_.erase(key);
}

bool WindowCommandEnhancedAccessibilityRecoveryStore::containsLease(
    std::int32_t processIdentifier) {
    std::lock_guard guard(lock_);
    return std::any_of(leases_.begin(), leases_.end(), [&](const auto& entry) {
        return entry.second.processIdentifier == processIdentifier;
    });
}

std::optional<bool> readEnhancedUserInterface(const platform::AXElement& application) {
    return platform::copyBoolAttribute(platform::Accessibility::current(), application,
                                       platform::AXAttribute::enhancedUserInterface);
}

bool switchOnEnhancedUserInterface(const platform::AXElement& application) {
    auto& accessibility = platform::Accessibility::current();
    auto write = [&] {
        return accessibility.setAttributeValue(
            application, platform::AXAttribute::enhancedUserInterface, platform::AXValue(true));
    };
    for (double pause : {firstRetryDelay, secondRetryDelay}) {
        auto result = write();
        if (result != AXError::cannotComplete) {
            return result == AXError::success;
        }
        platform::Scheduler::current().sleep(pause);
    }
    return write() == AXError::success;
}

bool restoreEnhancedUserInterface(const platform::AXElement& application) {
    if (readEnhancedUserInterface(application) == true) {
        return true;
    }
    return switchOnEnhancedUserInterface(application);
}

} // namespace tarvello
