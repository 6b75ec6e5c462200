#include "diagnostics/InstallationSigningKey.h"

#include "platform/core/Log.h"
#include "platform/fs/StandardFolders.h"
#include "runtime/MainBundle.h"
#include "storage/KeychainCalls.h"
#include "storage/TarvelloKeychainOperationAdmission.h"

namespace tarvello {

using namespace platform;

namespace {

using Admission = TarvelloKeychainOperationAdmission;
using Code = KeychainResultCode;

KeychainQuery signingKeyQuery() {
    KeychainQuery query;
    query.itemClass = KeychainItemClass::genericPassword;
    query.service = installationBundleIdentifier();
    query.account = installationSigningKeyAccount;
    query.synchronizable = false;
    return makeNonInteractiveKeychainQuery(std::move(query));
}

KeychainReadResult readSigningKeyItem() {
    auto query = signingKeyQuery();
    query.matchLimitOne = true;
    query.returnData = true;
    return Admission::copyMatching("SecItemCopyMatching", Code::notAvailable, std::nullopt,
                                   [query] { return performKeychainCopyMatching(query); });
}

std::optional<Ed25519PrivateKey> keyFromRead(const KeychainReadResult& read) {
    if (read.status != Code::success || !read.data) {
        return std::nullopt;
    }
    return Ed25519PrivateKey::fromRawRepresentation(*read.data);
}

enum class StoreOutcome { stored, duplicate, failed };

// This keychain has no access-control objects, so the item is protected by its accessibility
// alone.
StoreOutcome storeSigningKey(const Ed25519PrivateKey& key) {
    auto attributes = signingKeyQuery();
    attributes.valueData = key.rawRepresentation();
    attributes.accessible = KeychainAccessibility::whenUnlockedThisDeviceOnly;
    auto status = Admission::addItem("SecItemAdd", Code::notAvailable,
                                     [attributes] { return performKeychainAdd(attributes); });
    switch (status) {
    case Code::success:
        return StoreOutcome::stored;
    case Code::duplicateItem:
        return StoreOutcome::duplicate;
    default:
        return StoreOutcome::failed;
    }
}

std::optional<Ed25519PrivateKey> createSigningKey() {
    auto key = Ed25519PrivateKey::generate();
    if (!key) {
        return std::nullopt;
    }
    switch (storeSigningKey(*key)) {
    case StoreOutcome::stored:
        return key;
    case StoreOutcome::duplicate:
        // Another writer got there first; its key is the installation's.
        return keyFromRead(readSigningKeyItem());
    case StoreOutcome::failed:
        return std::nullopt;
    }
    return std::nullopt;
}

// Why a read item can never be a key, or none. Any 32 bytes are a key, so only the size can
// say so; a read that failed or timed out proves nothing about the item.
std::optional<std::string> malformedReason(const KeychainReadResult& read) {
    if (read.status != Code::success || !read.data ||
        read.data->size() == Ed25519PrivateKey::rawKeySize) {
        return std::nullopt;
    }
    return "it holds " + std::to_string(read.data->size()) + " bytes instead of " +
           std::to_string(Ed25519PrivateKey::rawKeySize);
}

// An item that holds no key would otherwise silence every report for good.
void discardMalformedSigningKey(const std::string& reason) {
    auto query = signingKeyQuery();
    auto status = Admission::deleteItem("SecItemDelete", Code::notAvailable,
                                        [query] { return performKeychainDelete(query); });
    if (status == Code::success) {
        Log::component("Diagnostics", "removed the stored installation signing key because " +
                                          reason + "; the next report creates a new one");
    } else {
        Log::component("Diagnostics", "could not remove the stored installation signing key (" +
                                          reason + ") with status " + std::to_string(status));
    }
}

} // namespace

std::string installationBundleIdentifier() {
    const auto& identifier = MainBundle::main().bundleIdentifier();
    return identifier ? *identifier : std::string(StandardFolders::bundleIdentifier);
}

std::optional<Ed25519PrivateKey> loadInstallationSigningKey() {
    auto read = readSigningKeyItem();
    if (read.status == Code::itemNotFound) {
        return createSigningKey();
    }
    if (auto key = keyFromRead(read)) {
        return key;
    }
    if (auto reason = malformedReason(read)) {
        discardMalformedSigningKey(*reason);
    }
    return std::nullopt;
}

std::optional<Bytes> signWithInstallationKey(ByteView data) {
    auto key = loadInstallationSigningKey();
    return key ? key->signature(data) : std::nullopt;
}

} // namespace tarvello
