#pragma once

#include "keyboard/WindowCommandSessionToken.h"
#include "platform/desktop/AXElement.h"
#include "platform/text/UUID.h"

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tarvello {

// A failed restore: the token that made it and the layer generation.
struct WindowCommandEnhancedAccessibilityRecoveryKey {
    platform::UUID sessionIdentifier;
    std::uint64_t layerGeneration = 0;

    auto operator<=>(const WindowCommandEnhancedAccessibilityRecoveryKey&) const = default;
};

// The leases whose restore failed, kept past the end of scroll mode until their application
// switches "AXEnhancedUserInterface" on again or quits. Any thread; the lock is held for map
// accesses only.
class WindowCommandEnhancedAccessibilityRecoveryStore final {
public:
    using Key = WindowCommandEnhancedAccessibilityRecoveryKey;
    using Lease = WindowCommandEnhancedAccessibilityLease;

    std::vector<std::pair<Key, Lease>> snapshot();
    std::optional<Lease> lease(const Key& key);
    void store(const Key& key, const Lease& lease);
    void remove(const Key& key);
    bool containsLease(std::int32_t processIdentifier);

private:
    std::mutex lock_;
    std::map<Key, Lease> leases_;
};

// "AXEnhancedUserInterface" of an application element; none when unreadable or not a Boolean.
std::optional<bool> readEnhancedUserInterface(const platform::AXElement& application);
// Switches it on: an answer of "cannot complete" is tried again after 0.025 s and once more
// after another 0.05 s (the calling queue sleeps meanwhile). True when it took.
bool switchOnEnhancedUserInterface(const platform::AXElement& application);
// True at once when it reads on already.
bool restoreEnhancedUserInterface(const platform::AXElement& application);

} // namespace tarvello
