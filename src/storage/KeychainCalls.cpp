#include "storage/KeychainCalls.h"

#include <atomic>

namespace tarvello {

using namespace platform;

KeychainQuery makeNonInteractiveKeychainQuery(KeychainQuery query) {
    static std::atomic<std::uint64_t> nextContext{1};
    query.authenticationContext = KeychainAuthenticationContext{nextContext.fetch_add(1), true};
    return query;
}

KeychainReadResult performKeychainCopyMatching(const KeychainQuery& query) {
    return Keychain::current().copyMatching(query);
}

KeychainStatus performKeychainAdd(const KeychainQuery& attributes) {
    auto withoutResult = attributes;
    withoutResult.returnData = false;
    return Keychain::current().add(withoutResult);
}

KeychainStatus performKeychainDelete(const KeychainQuery& query) {
    return Keychain::current().deleteItem(query);
}

} // namespace tarvello
