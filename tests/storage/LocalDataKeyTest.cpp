#include "KeychainFixture.h"

#include "platform/security/FileKeychain.h"
#include "storage/ProtectedValues.h"

#include <filesystem>
#include <unistd.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::KeychainFixture;
using Operation = FakeKeychain::Operation;
using Code = KeychainResultCode;

namespace {

const std::string service = "co.morvane.Tarvello.local-data";
const std::string account = "local-data-key-v1";

class LocalDataKeyTest : public KeychainFixture {
protected:
    std::optional<Bytes> storedItem() const { return keychain->item(service, account); }
    void storeItem(Bytes bytes) { keychain->setItem(service, account, std::move(bytes)); }
    static Bytes bytesOf(const LocalDataKey& key) { return Bytes(key.begin(), key.end()); }
    static std::optional<Bytes> loadedBytes(bool createIfMissing) {
        auto key = loadLocalDataKey(createIfMissing);
        return key ? std::optional(bytesOf(*key)) : std::nullopt;
    }
};

TEST_F(LocalDataKeyTest, ReadersNeverCreateTheKeyAndTheFirstWriterDoes) {
    EXPECT_EQ(localDataKeyServiceName(), service);
    EXPECT_EQ(loadLocalDataKey(false), std::nullopt);
    EXPECT_EQ(protectedToken("path:/Applications/Safari.app",
                             ProtectedValueContext::applicationSelectionKey, false),
              std::nullopt);
    EXPECT_EQ(openProtectedValue("AAAA", ProtectedValueContext::applicationSelectionKey),
              std::nullopt);
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::missing());
    EXPECT_EQ(keychain->itemCount(), 0u);
    EXPECT_EQ(keychain->callCount(Operation::add), 0u);

    auto key = loadLocalDataKey(true);
    ASSERT_TRUE(key);
    EXPECT_EQ(storedItem(), bytesOf(*key));
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::available());

    // What each call asked the keychain for.
    auto calls = keychain->calls();
    ASSERT_EQ(calls.size(), 7u); // 5 failed reads, then read, add and read back
    const auto& add = calls[5];
    EXPECT_EQ(add.operation, Operation::add);
    EXPECT_EQ(add.query.itemClass, KeychainItemClass::genericPassword);
    EXPECT_EQ(add.query.service, service);
    EXPECT_EQ(add.query.account, account);
    EXPECT_EQ(add.query.accessible, KeychainAccessibility::whenUnlockedThisDeviceOnly);
    EXPECT_EQ(add.query.synchronizable, std::nullopt);
    EXPECT_EQ(add.query.valueData, bytesOf(*key));
    const auto& read = calls[6];
    EXPECT_TRUE(read.query.matchLimitOne);
    EXPECT_TRUE(read.query.returnData);
    EXPECT_EQ(read.query.valueData, std::nullopt);
    for (const auto& call : calls) {
        ASSERT_TRUE(call.query.authenticationContext);
        EXPECT_TRUE(call.query.authenticationContext->interactionNotAllowed);
    }
    EXPECT_NE(calls[5].query.authenticationContext->identifier,
              calls[6].query.authenticationContext->identifier);
}

TEST_F(LocalDataKeyTest, KeyIsReadOnceAndOutlivesItsKeychainItem) {
    storeItem(Bytes(32, 0x42));
    EXPECT_EQ(loadedBytes(false), Bytes(32, 0x42));
    auto callsAfterFirstRead = keychain->calls().size();
    keychain->removeItem(service, account);
    EXPECT_EQ(loadedBytes(false), Bytes(32, 0x42));
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::available());
    EXPECT_EQ(keychain->calls().size(), callsAfterFirstRead);

    startNewProcess();
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::missing());
}

TEST_F(LocalDataKeyTest, ItemsOfTheWrongSizeAreInvalidAndKeptAsTheyAre) {
    for (std::size_t size : {0u, 16u, 31u, 33u}) {
        startNewProcess();
        storeItem(Bytes(size, 7));
        EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::invalid()) << size;
        EXPECT_EQ(loadLocalDataKey(true), std::nullopt) << size;
        EXPECT_EQ(storedItem(), Bytes(size, 7)) << size;
    }
    EXPECT_EQ(keychain->callCount(Operation::add), 0u);
}

TEST_F(LocalDataKeyTest, KeychainStatusesMapToKeyStatesAndNothingIsCachedAfterAFailure) {
    struct Case {
        KeychainReadResult read;
        LocalDataKeyStatus expected;
    };
    const Case cases[] = {
        {{Code::itemNotFound, {}}, LocalDataKeyStatus::missing()},
        {{Code::decodeError, {}}, LocalDataKeyStatus::invalid()},
        {{Code::success, std::nullopt}, LocalDataKeyStatus::invalid()},
        {{Code::notAvailable, {}}, LocalDataKeyStatus::unavailable(-25291)},
        {{-34018, {}}, LocalDataKeyStatus::unavailable(-34018)},
    };
    for (const auto& testCase : cases) {
        keychain->enqueueResult(Operation::copyMatching, testCase.read);
        EXPECT_EQ(localDataKeyStatus(), testCase.expected) << testCase.read.status;
        keychain->enqueueResult(Operation::copyMatching, testCase.read);
        EXPECT_EQ(loadLocalDataKey(false), std::nullopt) << testCase.read.status;
        if (testCase.expected != LocalDataKeyStatus::missing()) {
            // Only a missing item is ever created.
            keychain->enqueueResult(Operation::copyMatching, testCase.read);
            EXPECT_EQ(loadLocalDataKey(true), std::nullopt) << testCase.read.status;
        }
    }
    EXPECT_EQ(keychain->callCount(Operation::copyMatching), 14u);
    EXPECT_EQ(keychain->callCount(Operation::add), 0u);
}

TEST_F(LocalDataKeyTest, CreationAdoptsTheKeyAnotherWriterStoredFirst) {
    keychain->setCallHandler([this](Operation operation, const KeychainQuery&) {
        if (operation == Operation::add && !storedItem()) {
            storeItem(Bytes(32, 0x99)); // another writer wins the race
        }
    });
    EXPECT_EQ(loadedBytes(true), Bytes(32, 0x99));
    EXPECT_EQ(keychain->calls()[1].status, Code::duplicateItem);
}

TEST_F(LocalDataKeyTest, CreationFailuresGiveNoKey) {
    // The add succeeds but the item reads back as something else.
    keychain->enqueueStatus(Operation::copyMatching, Code::itemNotFound);
    keychain->enqueueStatus(Operation::add, Code::success);
    keychain->enqueueResult(Operation::copyMatching, {Code::success, Bytes(32, 5)});
    EXPECT_EQ(loadLocalDataKey(true), std::nullopt);

    // The add fails, or times out.
    for (KeychainStatus status : {-34018, Code::notAvailable}) {
        keychain->enqueueStatus(Operation::add, status);
        EXPECT_EQ(loadLocalDataKey(true), std::nullopt) << status;
    }
    EXPECT_EQ(keychain->itemCount(), 0u);

    // No random bytes: nothing is written.
    auto random = std::make_shared<FakeSecureRandom>();
    random->setFailing(true);
    {
        platform::ScopedServiceOverride<SecureRandom> failing(random);
        auto addsBefore = keychain->callCount(Operation::add);
        EXPECT_EQ(loadLocalDataKey(true), std::nullopt);
        EXPECT_EQ(keychain->callCount(Operation::add), addsBefore);
    }
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::missing());
}

TEST_F(LocalDataKeyTest, TwoConcurrentCreatorsEndWithTheSameKey) {
    std::optional<LocalDataKey> first, second;
    DispatchQueue firstWriter("first-writer");
    firstWriter.async([&] { first = loadLocalDataKey(true); });
    DispatchQueue("second-writer").async([&] { second = loadLocalDataKey(true); });
    // The first writer reads, then stays parked while the second reads, adds and finishes.
    ASSERT_TRUE(env.scheduler().runNextTask());
    env.scheduler().hold(firstWriter);
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(second && !first);
    env.scheduler().release(firstWriter);
    env.scheduler().runUntilIdle();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(storedItem(), bytesOf(*first));
    // Both found no item and both added; the second add was refused.
    EXPECT_EQ(keychain->callCount(Operation::add), 2u);
    std::vector<KeychainStatus> addStatuses;
    for (const auto& call : keychain->calls()) {
        if (call.operation == Operation::add) {
            addStatuses.push_back(call.status);
        }
    }
    EXPECT_EQ(addStatuses, (std::vector<KeychainStatus>{Code::success, Code::duplicateItem}));
}

TEST_F(LocalDataKeyTest, HangingKeychainMakesTheKeyUnavailable) {
    hangKeychain();
    EXPECT_EQ(localDataKeyStatus(), LocalDataKeyStatus::unavailable(-25291));
    EXPECT_EQ(loadLocalDataKey(true), std::nullopt);
    EXPECT_TRUE(env.log().contains("[Keychain] SecItemCopyMatching could not start within 0.8s"));
}

TEST_F(LocalDataKeyTest, OnlyAnInvalidItemIsDiscardedAndTheNextWriterReplacesIt) {
    EXPECT_FALSE(discardInvalidLocalDataKey()); // missing

    storeItem(Bytes(16, 3));
    EXPECT_TRUE(discardInvalidLocalDataKey());
    EXPECT_EQ(storedItem(), std::nullopt);
    EXPECT_EQ(env.log().lines(),
              (std::vector<std::string>{
                  "[LocalDataKey] removed the keychain item co.morvane.Tarvello.local-data that "
                  "held no valid local data key; the next learning write creates a new key"}));
    auto key = loadLocalDataKey(true);
    ASSERT_TRUE(key);
    EXPECT_EQ(storedItem(), bytesOf(*key));

    startNewProcess();
    EXPECT_FALSE(discardInvalidLocalDataKey()); // valid
    EXPECT_EQ(storedItem(), bytesOf(*key));

    // A key in use stays in use, whatever the keychain holds now.
    ASSERT_EQ(loadLocalDataKey(false), key);
    storeItem(Bytes(33, 3));
    EXPECT_FALSE(discardInvalidLocalDataKey());
    EXPECT_EQ(storedItem(), Bytes(33, 3));

    startNewProcess();
    hangKeychain();
    EXPECT_FALSE(discardInvalidLocalDataKey());
    EXPECT_EQ(storedItem(), Bytes(33, 3));
}

// The real keychain on disk: what one launch creates, the next one reads.
TEST_F(LocalDataKeyTest, KeyCreatedByOneLaunchIsReadByTheNext) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("tarvello-local-data-key-" + std::to_string(::getpid()));
    Keychain::serviceSlot().replace(std::make_shared<FileKeychain>(folder.string()));
    auto created = loadLocalDataKey(true);
    ASSERT_TRUE(created);

    startNewProcess();
    Keychain::serviceSlot().replace(std::make_shared<FileKeychain>(folder.string()));
    EXPECT_EQ(loadLocalDataKey(false), created);
    std::filesystem::remove_all(folder);
}

} // namespace
