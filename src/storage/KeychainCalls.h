#pragma once

#include "platform/security/Keychain.h"

namespace tarvello {

// Every query and attribute set passes through this before it reaches the keychain: a new
// authentication context that forbids interaction, replacing any there, so a call fails rather
// than prompts.
platform::KeychainQuery makeNonInteractiveKeychainQuery(platform::KeychainQuery query);

// The calls the keychain admission runs on its queue.
platform::KeychainReadResult performKeychainCopyMatching(const platform::KeychainQuery& query);
platform::KeychainStatus performKeychainAdd(const platform::KeychainQuery& attributes);
platform::KeychainStatus performKeychainDelete(const platform::KeychainQuery& query);

} // namespace tarvello
