#include "platform/security/FileKeychain.h"
#include "platform/core/RealScheduler.h"
#include "platform/fs/AtomicFile.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarvello::platform;
namespace fs = std::filesystem;
using Code = KeychainResultCode;

namespace {

class FileKeychainTest : public ::testing::Test {
protected:
    tarvello::testing::TestEnvironment env;
    fs::path root = fs::temp_directory_path() /
                    ("tarvello-keychain-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path folder = root / "keychain";
    FileKeychain keychain{folder.string()};

    void TearDown() override { fs::remove_all(root); }

    static KeychainQuery query(std::string account = "local-data-key-v1") {
        KeychainQuery query;
        query.service = "co.morvane.Tarvello.local-data";
        query.account = std::move(account);
        query.matchLimitOne = true;
        query.returnData = true;
        return query;
    }

    static KeychainQuery attributes(Bytes data, std::string account = "local-data-key-v1") {
        auto attributes = query(std::move(account));
        attributes.returnData = false;
        attributes.valueData = std::move(data);
        attributes.accessible = KeychainAccessibility::whenUnlockedThisDeviceOnly;
        return attributes;
    }

    static unsigned mode(const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }
};

TEST_F(FileKeychainTest, AReadOfAMissingItemCreatesNothing) {
    EXPECT_EQ(keychain.copyMatching(query()).status, Code::itemNotFound);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(keychain.deleteItem(query()), Code::itemNotFound);
}

TEST_F(FileKeychainTest, AddedItemReadsBackPrivatelyAndIsNeverReplaced) {
    Bytes key(32, 0xab);
    ASSERT_EQ(keychain.add(attributes(key)), Code::success);
    EXPECT_EQ(keychain.copyMatching(query()), (KeychainReadResult{Code::success, key}));
    EXPECT_EQ(keychain.add(attributes(Bytes(32, 0xcd))), Code::duplicateItem);
    EXPECT_EQ(keychain.copyMatching(query()).data, key);

    auto withoutData = query();
    withoutData.returnData = false;
    EXPECT_EQ(keychain.copyMatching(withoutData), (KeychainReadResult{Code::success, {}}));
    EXPECT_EQ(keychain.copyMatching(query("another")).status, Code::itemNotFound);

    EXPECT_EQ(mode(folder), 0700u);
    auto path = fs::path(*keychain.itemPath(query()));
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_EQ(mode(path), 0600u);
    // Nothing but the item: no staged or temporary files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileKeychainTest, AnAdditionClearsWhatAdditionsCutShortLeftBehind) {
    pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    fs::create_directories(folder);
    auto staged = "." + fs::path(*keychain.itemPath(query("other"))).filename().string() +
                  ".pending-" + std::to_string(ended) + "-0";
    for (const auto& name : {staged, staged + ".tmp-" + std::to_string(ended) + "-42"}) {
        std::ofstream(folder / name) << "{}";
    }
    ASSERT_EQ(keychain.add(attributes(Bytes(32, 0xab))), Code::success);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileKeychainTest, ItemsOfAnySizeAreStoredAsGiven) {
    for (std::size_t size : {0u, 16u, 33u}) {
        auto account = "size-" + std::to_string(size);
        ASSERT_EQ(keychain.add(attributes(Bytes(size, 1), account)), Code::success);
        EXPECT_EQ(keychain.copyMatching(query(account)).data, Bytes(size, 1));
    }
}

TEST_F(FileKeychainTest, DeletedItemIsGone) {
    ASSERT_EQ(keychain.add(attributes(Bytes(32, 1))), Code::success);
    EXPECT_EQ(keychain.deleteItem(query()), Code::success);
    EXPECT_EQ(keychain.copyMatching(query()).status, Code::itemNotFound);
    EXPECT_EQ(keychain.add(attributes(Bytes(32, 2))), Code::success);
    EXPECT_EQ(keychain.copyMatching(query()).data, Bytes(32, 2));
}

TEST_F(FileKeychainTest, DamagedItemFilesReadAsDecodeErrors) {
    ASSERT_EQ(keychain.add(attributes(Bytes(32, 1))), Code::success);
    auto path = *keychain.itemPath(query());
    const char* damaged[] = {
        "not json",
        R"({"class":"genericPassword","service":"co.morvane.Tarvello.local-data",)"
        R"("account":"local-data-key-v1","data":"AA AA"})",
        R"({"class":"genericPassword","service":"elsewhere","account":"local-data-key-v1",)"
        R"("data":"AAAA"})",
    };
    for (const char* contents : damaged) {
        ASSERT_TRUE(writeFileAtomically(path, contents));
        EXPECT_EQ(keychain.copyMatching(query()).status, Code::decodeError) << contents;
    }
    fs::remove(path);
    fs::create_symlink("/etc/hostname", path);
    EXPECT_EQ(keychain.copyMatching(query()).status, Code::decodeError);
    EXPECT_EQ(keychain.add(attributes(Bytes(32, 1))), Code::duplicateItem);
}

TEST_F(FileKeychainTest, LooseFolderIsTightenedAndABadQueryIsRefused) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(keychain.add(attributes(Bytes(32, 1))), Code::success);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(keychain.add(query()), Code::invalidParameter); // no data
    EXPECT_EQ(keychain.copyMatching(query("\xff\xfe")).status, Code::invalidParameter);
}

TEST_F(FileKeychainTest, StandardFolderLiesBesideTheProgramFolder) {
    env.process().setEnvironmentValue("XDG_DATA_HOME", (root / "data").string());
    FileKeychain standard;
    EXPECT_EQ(standard.folder(), (root / "data" / "co.morvane.Tarvello-keychain").string());
    ASSERT_EQ(standard.add(attributes(Bytes(32, 1))), Code::success);
    EXPECT_FALSE(fs::exists(root / "data" / "co.morvane.Tarvello"));
    EXPECT_EQ(mode(root / "data"), 0700u);
}

// Two programs adding the same item at once: exactly one add wins, and both then read its data.
TEST_F(FileKeychainTest, ConcurrentAddsFromSeparateInstancesKeepTheFirstItem) {
    constexpr int writers = 8;
    std::vector<KeychainStatus> statuses(writers);
    tarvello::testing::RealThreads threads;
    for (int index = 0; index < writers; ++index) {
        threads.start([&, index] {
            FileKeychain instance(folder.string());
            statuses[index] = instance.add(attributes(Bytes(32, static_cast<std::uint8_t>(index))));
        });
    }
    threads.joinAll("concurrent adds");
    auto winners = std::count(statuses.begin(), statuses.end(), Code::success);
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), Code::duplicateItem), writers - 1);
    auto winner = std::find(statuses.begin(), statuses.end(), Code::success) - statuses.begin();
    EXPECT_EQ(keychain.copyMatching(query()).data, Bytes(32, static_cast<std::uint8_t>(winner)));
}

} // namespace
