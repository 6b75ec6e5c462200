#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace tarvello {

// Held by work that starts while the window-order recovery barrier is engaged, and handed back
// when that work ends; a token of an older engagement is ignored.
struct WindowOrderRecoveryActivityToken {
    std::int64_t generation = 0;
    std::int64_t identifier = 0;

    bool operator==(const WindowOrderRecoveryActivityToken&) const = default;
};

// While engaged, automatic bookkeeping that could lose the user's window arrangement holds back
// until the window model is quiet again.
struct WindowOrderRecoveryBarrier {
    bool isSuppressingAutomaticMutation = false;
    bool hasReceivedEveryStableSnapshot = false;
    std::optional<std::set<std::uint32_t>> pendingDisplayIDs;
    std::int64_t recoveryGeneration = 0;
    std::int64_t nextActivityIdentifier = 0;
    std::set<std::int64_t> pendingActivityIdentifiers;
};

} // namespace tarvello
