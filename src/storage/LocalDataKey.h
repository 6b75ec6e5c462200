#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/security/Keychain.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello {

// The secret every protected learning value derives from: 32 random bytes kept as one keychain
// item and held in memory once read.
using LocalDataKey = std::array<std::uint8_t, 32>;

inline constexpr const char* localDataKeyAccount = "local-data-key-v1";
std::string localDataKeyServiceName(); // "<bundle identifier>.local-data"

class LocalDataKeyStatus final {
public:
    enum class Case { available, missing, invalid, unavailable };

    static LocalDataKeyStatus available() { return LocalDataKeyStatus(Case::available, 0); }
    static LocalDataKeyStatus missing() { return LocalDataKeyStatus(Case::missing, 0); }
    static LocalDataKeyStatus invalid() { return LocalDataKeyStatus(Case::invalid, 0); }
    static LocalDataKeyStatus unavailable(platform::KeychainStatus status) {
        return LocalDataKeyStatus(Case::unavailable, status);
    }

    Case value() const { return case_; }
    // The keychain's status; meaningful for `unavailable` only.
    platform::KeychainStatus status() const { return status_; }

    bool operator==(const LocalDataKeyStatus&) const = default;

private:
    LocalDataKeyStatus(Case value, platform::KeychainStatus status)
        : case_(value), status_(status) {}

    Case case_;
    platform::KeychainStatus status_;
};

// The in-memory copy of the key: filled by the first successful read or creation and never
// emptied or replaced while the process runs. One per process; tests start a fresh one to stand
// for a new launch.
class LocalDataKeyCache final {
public:
    static std::shared_ptr<LocalDataKeyCache> shared();
    static platform::ServiceSlot<LocalDataKeyCache>& serviceSlot();

    std::optional<LocalDataKey> cachedKey() const;
    // Keeps a key that is cached already and returns whichever key is cached afterwards.
    LocalDataKey store(const LocalDataKey& key);

private:
    mutable std::mutex localDataKeyLock_;
    std::optional<LocalDataKey> cachedLocalDataKey_;
};

// The key, from memory or the keychain. Only writers of new learning pass `createIfMissing`,
// and only a missing item (never an unreadable or invalid one) is then created.
std::optional<LocalDataKey> loadLocalDataKey(bool createIfMissing);

// What the keychain holds now; never creates the key.
LocalDataKeyStatus localDataKeyStatus();

// Removes a keychain item that is not a valid key, so that the next write can create a new one.
// Only the reset of all learning data calls this: the rows sealed under the old item are gone
// by then. True when an invalid item was removed; a valid, missing or unreadable key is left
// alone, as is any key already in use.
bool discardInvalidLocalDataKey();

} // namespace tarvello
