#include "launcher/catalog/LauncherApplicationIndexCacheStore.h"
#include "platform/fs/FolderEntryCalls.h"
#include "storage/FileManager.h"
#include "storage/FileSystemTestHelpers.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace tarvello;
using namespace tarvello::testing;
using Store = LauncherApplicationIndexCacheStore;
using Record = Store::Record;
namespace fs = std::filesystem;

namespace {

const std::vector<Record> currentRecords{{"Notes", "/Applications/Notes.app", "com.example.notes"}};
const std::vector<Record> legacyRecords{{"Old", "/Applications/Old.app"}};

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

class Folders final : public FileManager {
public:
    explicit Folders(std::string root) : root_(std::move(root)) {}
    std::optional<std::string> applicationSupportDirectory() const override {
        return root_ + "/support";
    }
    std::optional<std::string> cachesDirectory() const override { return root_ + "/caches"; }

private:
    std::string root_;
};

class LauncherApplicationIndexCacheFilesTest : public ::testing::Test {
protected:
    LauncherApplicationIndexCacheFilesTest() {
        root.makeFolder("caches");
        root.makeFolder("support");
        store = *Store::makeDefault(std::make_shared<Folders>(root.path()), "co.morvane.Tarvello");
    }

    std::string currentFile() const { return store.currentDirectoryURL + "/" + file; }
    std::string legacyFile() const { return store.legacyDirectoryURL + "/" + file; }
    void writeLegacy() const {
        fs::create_directories(store.legacyDirectoryURL);
        writeFile(legacyFile(), *Store::encodeRecords(legacyRecords, {}), 0600);
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(store.currentDirectoryURL)) {
            if (entry.path().filename().string().starts_with(".launcher-index")) {
                names.push_back(entry.path().filename());
            }
        }
        return names;
    }

    const std::string file{Store::fileName};
    TemporaryFolder root;
    Store store;
};

TEST_F(LauncherApplicationIndexCacheFilesTest, WritesAPrivateFileInAPrivateFolderAndReadsItBack) {
    EXPECT_EQ(store.currentDirectoryURL, root / "caches/co.morvane.Tarvello");
    EXPECT_EQ(store.legacyDirectoryURL, root / "support/co.morvane.Tarvello");
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});

    ASSERT_TRUE(store.writeRecords(currentRecords));
    EXPECT_EQ(permissionBits(store.currentDirectoryURL), 0700u);
    EXPECT_EQ(permissionBits(currentFile()), 0600u);
    EXPECT_EQ(store.loadRecords(), currentRecords);
    EXPECT_TRUE(leftovers().empty());

    ASSERT_TRUE(store.writeRecords({}));
    EXPECT_EQ(readFile(currentFile()), "[]");
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
}

TEST_F(LauncherApplicationIndexCacheFilesTest, TooManyRecordsAreRefusedAndTheOldFileStays) {
    ASSERT_TRUE(store.writeRecords(currentRecords));
    auto before = readFile(currentFile());
    std::vector<Record> tooMany(20001, Record{"A", "/A.app"});
    EXPECT_FALSE(store.writeRecords(tooMany));
    EXPECT_FALSE(store.writeRecords({{"", "/A.app"}}));
    EXPECT_EQ(readFile(currentFile()), before);
}

TEST_F(LauncherApplicationIndexCacheFilesTest,
       FilesUpToTheSizeLimitAreReadAndLargerOnesAreReplacedByTheLegacyCopy) {
    fs::create_directories(store.currentDirectoryURL);
    writeFile(currentFile(), "[" + std::string(8388606, ' ') + "]", 0600);
    writeLegacy();
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
    EXPECT_FALSE(fs::exists(legacyFile())); // a valid current file makes the legacy one go

    writeFile(currentFile(), "[" + std::string(8388607, ' ') + "]", 0600);
    writeLegacy();
    EXPECT_EQ(store.loadRecords(), legacyRecords);
    EXPECT_EQ(Store::decodeRecords(readFile(currentFile()), {}), legacyRecords);
    EXPECT_FALSE(fs::exists(legacyFile()));
}

// A suite of its own: the report is once per damaged file for the whole process.
class LauncherApplicationIndexCacheDamageTest : public LauncherApplicationIndexCacheFilesTest {};

TEST_F(LauncherApplicationIndexCacheDamageTest, ADamagedFileIsReportedOnceAndReplacedByAWrite) {
    fs::create_directories(store.currentDirectoryURL);
    writeFile(currentFile(), "[{\"name\": \"Notes\"", 0600);
    LogCapture log;
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"[LauncherApplicationIndex] ignored the "
                                       "damaged cache file " +
                                       currentFile() + "; the next index replaces it"});
    ASSERT_TRUE(store.writeRecords(currentRecords));
    EXPECT_EQ(store.loadRecords(), currentRecords);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Other damaged bytes at the same inode number are a new file, as is a later file that the
// system gave a freed inode number.
TEST_F(LauncherApplicationIndexCacheDamageTest, OtherDamageAtTheSameInodeIsReportedAgain) {
    fs::create_directories(store.currentDirectoryURL);
    writeFile(currentFile(), "[{", 0600);
    LogCapture log;
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
    auto stamp = fs::last_write_time(currentFile());
    struct Rewrite {
        std::string bytes;
        std::chrono::seconds moved;
    };
    for (const auto& [bytes, moved] : {Rewrite{"[{\"name", std::chrono::seconds(0)},
                                       Rewrite{"[{\"nam!", std::chrono::seconds(5)}}) {
        std::ofstream(currentFile(), std::ios::binary | std::ios::trunc) << bytes;
        fs::last_write_time(currentFile(), stamp + moved);
        EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
        EXPECT_EQ(store.loadRecords(), std::vector<Record>{});
    }
    EXPECT_EQ(log.lines().size(), 3u);
}

// A renamed file keeps its inode, size and time, which stands in for a reused inode number.
TEST_F(LauncherApplicationIndexCacheDamageTest,
       TheSameDamagedFileIsReportedAgainInAnotherFolderAndAfterAWrite) {
    fs::create_directories(store.currentDirectoryURL);
    writeFile(currentFile(), "[{", 0600);
    LogCapture log;
    EXPECT_EQ(store.loadRecords(), std::vector<Record>{});

    TemporaryFolder otherRoot;
    otherRoot.makeFolder("caches");
    otherRoot.makeFolder("support");
    auto other = *Store::makeDefault(std::make_shared<Folders>(otherRoot.path()), "co.other");
    fs::create_directories(other.currentDirectoryURL);
    auto otherFile = other.currentDirectoryURL + "/" + file;
    fs::rename(currentFile(), otherFile);
    EXPECT_EQ(other.loadRecords(), std::vector<Record>{});
    EXPECT_EQ(log.lines().size(), 2u);

    auto aside = otherRoot / "aside.json";
    fs::rename(otherFile, aside);
    ASSERT_TRUE(other.writeRecords(currentRecords));
    fs::rename(aside, otherFile);
    EXPECT_EQ(other.loadRecords(), std::vector<Record>{});
    EXPECT_EQ(other.loadRecords(), std::vector<Record>{});
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(LauncherApplicationIndexCacheFilesTest, MigratesAValidLegacyFileIntoAMissingCurrentFolder) {
    writeLegacy();
    auto legacyBytes = readFile(legacyFile());
    EXPECT_EQ(store.loadRecords(), legacyRecords);
    EXPECT_EQ(permissionBits(store.currentDirectoryURL), 0700u);
    EXPECT_EQ(permissionBits(currentFile()), 0600u);
    EXPECT_EQ(readFile(currentFile()), legacyBytes);
    EXPECT_FALSE(fs::exists(legacyFile()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(LauncherApplicationIndexCacheFilesTest, AValidCurrentFileWinsAndTheLegacyFileIsRemoved) {
    ASSERT_TRUE(store.writeRecords(currentRecords));
    writeLegacy();
    EXPECT_EQ(store.loadRecords(), currentRecords);
    EXPECT_FALSE(fs::exists(legacyFile()));
}

TEST_F(LauncherApplicationIndexCacheFilesTest,
       LinksInPlaceOfTheFileAreUnsafeAndTheLegacyRecordsAreServed) {
    for (bool hardLink : {false, true}) {
        fs::remove_all(store.currentDirectoryURL);
        fs::create_directories(store.currentDirectoryURL);
        auto elsewhere = root / "elsewhere.json";
        writeFile(elsewhere, *Store::encodeRecords(currentRecords, {}), 0600);
        if (hardLink) {
            fs::create_hard_link(elsewhere, currentFile());
        } else {
            fs::create_symlink(elsewhere, currentFile());
        }
        writeLegacy();
        EXPECT_EQ(store.loadRecords(), legacyRecords) << hardLink;
        EXPECT_TRUE(fs::exists(legacyFile())) << "nothing is migrated over an unsafe file";
        EXPECT_FALSE(store.writeRecords(currentRecords)) << hardLink;
        EXPECT_EQ(readFile(elsewhere), *Store::encodeRecords(currentRecords, {}));
        fs::remove(elsewhere);
    }
}

TEST_F(LauncherApplicationIndexCacheFilesTest,
       AFolderReachedThroughALinkOrOwnedByAnotherUserIsNotUsed) {
    writeLegacy();
    fs::create_directories(root / "real");
    fs::remove_all(root / "caches");
    fs::create_directory_symlink(root / "real", root / "caches");
    EXPECT_EQ(store.loadRecords(), legacyRecords);
    EXPECT_FALSE(store.writeRecords(currentRecords));
    EXPECT_FALSE(fs::exists(root / "real/co.morvane.Tarvello"));

    fs::remove(root / "caches");
    fs::create_directories(store.currentDirectoryURL);
    ASSERT_EQ(::chown(store.currentDirectoryURL.c_str(), 65534, 65534), 0);
    EXPECT_EQ(store.loadRecords(), legacyRecords);
    EXPECT_FALSE(store.writeRecords(currentRecords));
    EXPECT_TRUE(fs::exists(legacyFile()));
}

TEST_F(LauncherApplicationIndexCacheFilesTest,
       LoadsNarrowTheFolderAndRewriteAWideFileWithTheSameBytes) {
    ASSERT_TRUE(store.writeRecords(currentRecords));
    auto bytes = readFile(currentFile());
    ::chmod(store.currentDirectoryURL.c_str(), 0755);
    bool hasLists = addAccessControlEntry(store.currentDirectoryURL) &&
                    addAccessControlEntry(store.currentDirectoryURL, "system.posix_acl_default");
    ::chmod(currentFile().c_str(), 0644);

    EXPECT_EQ(store.loadRecords(), currentRecords);
    EXPECT_EQ(permissionBits(store.currentDirectoryURL), 0700u);
    if (hasLists) {
        EXPECT_FALSE(hasAccessControlEntries(store.currentDirectoryURL));
    }
    EXPECT_EQ(permissionBits(currentFile()), 0600u);
    EXPECT_EQ(readFile(currentFile()), bytes);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(LauncherApplicationIndexCacheFilesTest, AThrowingHookLeavesThePreviousFileAndNoTemporary) {
    ASSERT_TRUE(store.writeRecords(currentRecords));
    auto before = readFile(currentFile());
    auto fail = [](auto&&...) { throw std::runtime_error("refused"); };
    std::vector<Store::FileOperations> hooks(2);
    hooks[0].beforeAtomicWrite = fail;
    hooks[1].beforeSetPermissions = [](mode_t permissions, const std::string&) {
        if (permissions == 0600) {
            throw std::runtime_error("refused");
        }
    };
    for (const auto& operations : hooks) {
        auto failing = store;
        failing.fileOperations = operations;
        EXPECT_FALSE(failing.writeRecords(legacyRecords));
        EXPECT_EQ(readFile(currentFile()), before);
        EXPECT_TRUE(leftovers().empty());
    }

    writeLegacy();
    auto keeping = store;
    keeping.fileOperations.beforeRetire = fail;
    EXPECT_EQ(keeping.loadRecords(), currentRecords);
    EXPECT_TRUE(fs::exists(legacyFile()));
}

TEST_F(LauncherApplicationIndexCacheFilesTest, AFolderSwappedBeforeTheWriteFailsIt) {
    ASSERT_TRUE(store.writeRecords(currentRecords));
    auto swapping = store;
    swapping.fileOperations.beforeAtomicWrite = [&](std::string_view, const std::string&) {
        fs::rename(store.currentDirectoryURL, root / "moved");
        fs::create_directories(store.currentDirectoryURL);
    };
    EXPECT_FALSE(swapping.writeRecords(legacyRecords));
    EXPECT_FALSE(fs::exists(currentFile()));
    EXPECT_EQ(Store::decodeRecords(readFile(root / ("moved/" + file)), {}), currentRecords);
}

TEST(LauncherApplicationIndexCacheDefaultStoreTest, UnsafeIdentifiersGiveNoStore) {
    TemporaryFolder root;
    auto folders = std::make_shared<Folders>(root.path());
    for (const std::string& identifier :
         {std::string(513, 'a'), std::string(".."), std::string("a/b"), std::string()}) {
        EXPECT_FALSE(Store::makeDefault(folders, identifier)) << identifier;
    }
    EXPECT_FALSE(Store::makeDefault(folders, std::nullopt));
    EXPECT_TRUE(Store::makeDefault(folders, std::string(512, 'a')));
}

TEST(FolderEntryCallsTest, TheComponentWalkRefusesALinkAnywhereOnTheWay) {
    TemporaryFolder root;
    root.makeFolder("real/inner");
    root.makeLink("link", root / "real");
    EXPECT_TRUE(platform::detail::openFolderByComponents(root / "real/inner").isOpen());
    EXPECT_FALSE(platform::detail::openFolderByComponents(root / "link/inner").isOpen());
    EXPECT_FALSE(platform::openFolderWithoutLinks(root / "link/inner").isOpen());
    EXPECT_TRUE(platform::openFolderWithoutLinks(root / "real/inner").isOpen());
}

} // namespace
