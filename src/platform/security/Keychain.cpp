#include "platform/security/Keychain.h"

#include "platform/security/FileKeychain.h"

namespace tarvello::platform {

Keychain& Keychain::current() {
    return serviceSlot().get();
}

ServiceSlot<Keychain>& Keychain::serviceSlot() {
    static ServiceSlot<Keychain> instance([] { return std::make_shared<FileKeychain>(); });
    return instance;
}

std::string_view rawValue(KeychainItemClass) {
    return "genericPassword";
}

std::optional<KeychainItemClass> keychainItemClassFromRawValue(std::string_view raw) {
    if (raw == "genericPassword") {
        return KeychainItemClass::genericPassword;
    }
    return std::nullopt;
}

std::string_view rawValue(KeychainAccessibility) {
    return "whenUnlockedThisDeviceOnly";
}

std::optional<KeychainAccessibility> keychainAccessibilityFromRawValue(std::string_view raw) {
    if (raw == "whenUnlockedThisDeviceOnly") {
        return KeychainAccessibility::whenUnlockedThisDeviceOnly;
    }
    return std::nullopt;
}

} // namespace tarvello::platform
