#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/security/Bytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// Result codes of keychain calls. The values are the ones callers and logs expect.
using KeychainStatus = std::int32_t;

struct KeychainResultCode {
    static constexpr KeychainStatus success = 0;
    static constexpr KeychainStatus ioError = -36;
    static constexpr KeychainStatus invalidParameter = -50;
    static constexpr KeychainStatus notAvailable = -25291;
    static constexpr KeychainStatus duplicateItem = -25299;
    static constexpr KeychainStatus itemNotFound = -25300;
    static constexpr KeychainStatus decodeError = -26275;
};

enum class KeychainItemClass { genericPassword };

enum class KeychainAccessibility { whenUnlockedThisDeviceOnly };

std::string_view rawValue(KeychainItemClass itemClass);
std::optional<KeychainItemClass> keychainItemClassFromRawValue(std::string_view raw);
std::string_view rawValue(KeychainAccessibility accessibility);
std::optional<KeychainAccessibility> keychainAccessibilityFromRawValue(std::string_view raw);

// Decides whether a keychain call may show a prompt. Every call carries a new one.
struct KeychainAuthenticationContext {
    std::uint64_t identifier = 0;
    bool interactionNotAllowed = false;
};

// The attributes of a read or of an add. An item is named by its class, service and account.
struct KeychainQuery {
    KeychainItemClass itemClass = KeychainItemClass::genericPassword;
    std::string service;
    std::string account;
    // Read: at most one match, and its data returned.
    bool matchLimitOne = false;
    bool returnData = false;
    // Add: the item's data and protection.
    std::optional<Bytes> valueData;
    std::optional<KeychainAccessibility> accessible;
    std::optional<bool> synchronizable;
    std::optional<KeychainAuthenticationContext> authenticationContext;
};

struct KeychainReadResult {
    KeychainStatus status = KeychainResultCode::success;
    std::optional<Bytes> data;

    bool operator==(const KeychainReadResult&) const = default;
};

// The store of secrets: one item per (class, service, account). Items are added whole and never
// updated in place; it never prompts the user. Calls block; the keychain admission keeps them
// off the main thread and one at a time.
class Keychain {
public:
    virtual ~Keychain() = default;

    // itemNotFound when there is no such item; decodeError when it cannot be read back.
    virtual KeychainReadResult copyMatching(const KeychainQuery& query) = 0;
    // duplicateItem when the item exists already; the stored item is then left as it is.
    virtual KeychainStatus add(const KeychainQuery& attributes) = 0;
    virtual KeychainStatus deleteItem(const KeychainQuery& query) = 0;

    static Keychain& current();
    static ServiceSlot<Keychain>& serviceSlot();
};

} // namespace tarvello::platform
