#include "storage/LocalDataKey.h"

#include "platform/core/Log.h"
#include "platform/fs/StandardFolders.h"
#include "platform/security/SecureRandom.h"
#include "storage/KeychainCalls.h"
#include "storage/TarvelloKeychainOperationAdmission.h"

#include <algorithm>

namespace tarvello {

using namespace platform;

namespace {

using Admission = TarvelloKeychainOperationAdmission;

struct KeyRead {
    KeychainStatus status = KeychainResultCode::success;
    std::optional<LocalDataKey> key;
};

KeychainQuery localDataKeyQuery() {
    KeychainQuery query;
    query.itemClass = KeychainItemClass::genericPassword;
    query.service = localDataKeyServiceName();
    query.account = localDataKeyAccount;
    return query;
}

KeyRead readLocalDataKey() {
    auto query = makeNonInteractiveKeychainQuery(localDataKeyQuery());
    query.matchLimitOne = true;
    query.returnData = true;
    auto result = Admission::copyMatching("SecItemCopyMatching", KeychainResultCode::notAvailable,
                                          std::nullopt,
                                          [query] { return performKeychainCopyMatching(query); });
    if (result.status != KeychainResultCode::success) {
        return {result.status, std::nullopt};
    }
    LocalDataKey key{};
    if (!result.data || result.data->size() != key.size()) {
        return {KeychainResultCode::decodeError, std::nullopt};
    }
    std::copy(result.data->begin(), result.data->end(), key.begin());
    return {KeychainResultCode::success, key};
}

KeychainStatus generateLocalDataKeyBytes(LocalDataKey& bytes) {
    return SecureRandom::current().copyBytes(bytes);
}

// The key that ends up stored: ours, or the one another writer stored first.
std::optional<LocalDataKey> addLocalDataKey() {
    LocalDataKey generated{};
    if (generateLocalDataKeyBytes(generated) != 0) {
        return std::nullopt;
    }
    auto attributes = makeNonInteractiveKeychainQuery(localDataKeyQuery());
    attributes.valueData = Bytes(generated.begin(), generated.end());
    attributes.accessible = KeychainAccessibility::whenUnlockedThisDeviceOnly;
    auto status = Admission::addItem("SecItemAdd", KeychainResultCode::notAvailable,
                                     [attributes] { return performKeychainAdd(attributes); });
    if (status == KeychainResultCode::duplicateItem) {
        return readLocalDataKey().key;
    }
    if (status != KeychainResultCode::success) {
        return std::nullopt;
    }
    // Only a key that reads back as written may seal anything.
    auto stored = readLocalDataKey();
    if (stored.key != generated) {
        return std::nullopt;
    }
    return generated;
}

} // namespace

std::string localDataKeyServiceName() {
    return std::string(StandardFolders::bundleIdentifier) + ".local-data";
}

std::shared_ptr<LocalDataKeyCache> LocalDataKeyCache::shared() {
    return serviceSlot().shared();
}

platform::ServiceSlot<LocalDataKeyCache>& LocalDataKeyCache::serviceSlot() {
    static ServiceSlot<LocalDataKeyCache> instance(
        [] { return std::make_shared<LocalDataKeyCache>(); });
    return instance;
}

std::optional<LocalDataKey> LocalDataKeyCache::cachedKey() const {
    std::lock_guard guard(localDataKeyLock_);
    return cachedLocalDataKey_;
}

LocalDataKey LocalDataKeyCache::store(const LocalDataKey& key) {
    std::lock_guard guard(localDataKeyLock_);
    if (!cachedLocalDataKey_) {
        cachedLocalDataKey_ = key;
    }
    return *cachedLocalDataKey_;
}

std::optional<LocalDataKey> loadLocalDataKey(bool createIfMissing) {
    auto cache = LocalDataKeyCache::shared();
    if (auto key = cache->cachedKey()) {
        return key;
    }
    auto read = readLocalDataKey();
    if (read.key) {
        return cache->store(*read.key);
    }
    if (createIfMissing && read.status == KeychainResultCode::itemNotFound) {
        if (auto created = addLocalDataKey()) {
            return cache->store(*created);
        }
    }
    return std::nullopt;
}

LocalDataKeyStatus localDataKeyStatus() {
    auto cache = LocalDataKeyCache::shared();
    if (cache->cachedKey()) {
        return LocalDataKeyStatus::available();
    }
    auto read = readLocalDataKey();
    switch (read.status) {
    case KeychainResultCode::success:
        if (!read.key) {
            return LocalDataKeyStatus::invalid();
        }
        cache->store(*read.key);
        return LocalDataKeyStatus::available();
    case KeychainResultCode::itemNotFound:
        return LocalDataKeyStatus::missing();
    case KeychainResultCode::decodeError:
        return LocalDataKeyStatus::invalid();
    default:
        return LocalDataKeyStatus::unavailable(read.status);
    }
}

bool discardInvalidLocalDataKey() {
    if (LocalDataKeyCache::shared()->cachedKey()) {
        return false;
    }
    if (readLocalDataKey().status != KeychainResultCode::decodeError) {
        return false;
    }
    auto query = makeNonInteractiveKeychainQuery(localDataKeyQuery());
    bool removed = Admission::deleteItem("KeychainDelete", KeychainResultCode::notAvailable,
                                         [query] { return performKeychainDelete(query); }) ==
                   KeychainResultCode::success;
    if (removed) {
        Log::component("LocalDataKey", "removed the keychain item " + localDataKeyServiceName() +
                                           " that held no valid local data key; the next "
                                           "learning write creates a new key");
    }
    return removed;
}

} // namespace tarvello
