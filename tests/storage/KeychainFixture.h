#pragma once

#include "platform/security/FakeKeychain.h"
#include "platform/security/SecureRandom.h"
#include "storage/LocalDataKey.h"
#include "storage/TarvelloKeychainOperationAdmission.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvello::testing {

// A fresh process as far as the keychain goes: an in-memory keychain, a new admission gate and
// an empty key cache, on the test scheduler.
class KeychainFixture : public ::testing::Test {
protected:
    // The keychain call of the current gate never returns until the test releases the queue.
    void hangKeychain() { env.scheduler().hold(keychainQueue()); }
    const platform::DispatchQueue& keychainQueue() {
        return TarvelloKeychainOperationAdmission::shared()->keychainAccessQueue();
    }
    // A later launch: the key is read from the keychain again.
    void startNewProcess() {
        LocalDataKeyCache::serviceSlot().replace(std::make_shared<LocalDataKeyCache>());
    }
    static std::uint64_t now() { return platform::Clock::current().uptimeNanoseconds(); }
    static double secondsSince(std::uint64_t moment) {
        return static_cast<double>(now() - moment) / 1e9;
    }

    TestEnvironment env;
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();

private:
    platform::ScopedServiceOverride<platform::Keychain> installedKeychain_{keychain};
    platform::ScopedServiceOverride<TarvelloKeychainOperationAdmission> installedAdmission_{
        std::make_shared<TarvelloKeychainOperationAdmission>()};
    platform::ScopedServiceOverride<LocalDataKeyCache> installedCache_{
        std::make_shared<LocalDataKeyCache>()};
};

} // namespace tarvello::testing
