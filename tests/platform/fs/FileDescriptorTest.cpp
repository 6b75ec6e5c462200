#include "platform/fs/FileDescriptor.h"
#include "platform/fs/AccessControlLists.h"
#include "platform/fs/ExtendedAttributes.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/FolderListing.h"

#include "platform/fs/AtomicFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

class FileDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "Support/Cache");
        ASSERT_TRUE(writeFileAtomically(folder / "Support/store.db", "data", 0644));
        fs::create_directory_symlink(folder / "Support", folder / "Linked");
        fs::create_symlink(folder / "Support/store.db", folder / "Support/alias.db");
    }

    TemporaryFolder folder;
};

TEST_F(FileDescriptorTest, FoldersAndItemsOpenWithoutFollowingAFinalLink) {
    auto support = FileDescriptor::openFolder(folder / "Support");
    ASSERT_TRUE(support.isOpen());
    EXPECT_TRUE(support.status()->isDirectory());
    EXPECT_TRUE(support.status()->isOwnedByCurrentUser());

    errno = 0;
    EXPECT_FALSE(FileDescriptor::openFolder(folder / "Linked").isOpen());
    EXPECT_EQ(errno, ENOTDIR);

    auto alias = FileDescriptor::openItem(folder / "Support/alias.db");
    ASSERT_TRUE(alias.isOpen());
    EXPECT_TRUE(alias.status()->isSymbolicLink());
    EXPECT_TRUE(support.childStatus("alias.db")->isSymbolicLink());
    EXPECT_FALSE(support.openChildForReading("alias.db").isOpen());
    EXPECT_TRUE(support.openChildForReading("store.db").isOpen());

    // Moving keeps the handle's own identity and the item handle changes the item itself.
    auto store = FileDescriptor::openItem(folder / "Support/store.db");
    EXPECT_TRUE(store.setPermissions(0600));
    EXPECT_EQ(fileStatus(folder / "Support/store.db", LinkHandling::noFollow)->permissions, 0600u);
    FileDescriptor moved = std::move(store);
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(moved.isItemHandle());
    EXPECT_EQ(moved.status()->inode,
              fileStatus(folder / "Support/store.db", LinkHandling::noFollow)->inode);
}

TEST_F(FileDescriptorTest, WalkingBeneathAFolderNeverLeavesItNorFollowsALink) {
    auto root = FileDescriptor::openFolder(folder.path());
    EXPECT_TRUE(root.openFolderBeneath("Support/./Cache").isOpen());
    EXPECT_TRUE(root.openFolderBeneath("").isOpen());
    for (const char* refused : {"Linked/Cache", "Support/../Support", "/Support", "Missing"}) {
        EXPECT_FALSE(root.openFolderBeneath(refused).isOpen()) << refused;
    }
}

TEST_F(FileDescriptorTest, ExtendedAttributesBelongToTheEntryItself) {
    const auto store = folder / "Support/store.db";
    if (!setExtendedAttribute(store, "user.tarvello.test", "false")) {
        GTEST_SKIP() << "no user attributes on this file system (errno " << errno << ")";
    }
    EXPECT_EQ(extendedAttribute(store, "user.tarvello.test", 16), "false");
    errno = 0;
    EXPECT_EQ(extendedAttribute(store, "user.tarvello.test", 2), std::nullopt);
    EXPECT_EQ(errno, ERANGE);
    // The link's own attributes are not its target's.
    EXPECT_EQ(extendedAttribute(folder / "Support/alias.db", "user.tarvello.test", 16),
              std::nullopt);
    EXPECT_TRUE(removeExtendedAttribute(store, "user.tarvello.test"));
    errno = 0;
    EXPECT_EQ(extendedAttribute(store, "user.tarvello.test", 16), std::nullopt);
    EXPECT_TRUE(isMissingAttributeError(errno));

    auto item = FileDescriptor::openItem(store);
    EXPECT_FALSE(hasAccessControlLists(item));
    EXPECT_TRUE(removeAccessControlLists(item));
}

TEST_F(FileDescriptorTest, FoldersAreListedMadeAndMovedIntoWithoutReplacing) {
    auto listing = readFolder(folder / "Support");
    EXPECT_EQ(listing.error, 0);
    std::vector<std::string> names;
    for (const auto& entry : listing.entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cache", "alias.db", "store.db"}));
    EXPECT_EQ(readFolder(folder / "Missing").error, ENOENT);
    EXPECT_EQ(readFolder(folder / "Support/store.db").error, ENOTDIR);

    auto unique = createUniqueFolder(folder / "run-");
    ASSERT_TRUE(unique);
    EXPECT_TRUE(unique->starts_with(folder / "run-"));
    EXPECT_EQ(fileStatus(*unique, LinkHandling::noFollow)->permissions, 0700u);
    EXPECT_TRUE(createFolder(*unique + "/Caches", 0700));
    EXPECT_FALSE(createFolder(*unique + "/Caches", 0700));
    EXPECT_EQ(errno, EEXIST);

    ASSERT_TRUE(writeFileAtomically(folder / "other.db", "other", 0600));
    EXPECT_FALSE(moveItemWithoutReplacing(folder / "other.db", folder / "Support/store.db"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(folder / "Support/store.db"), "data");
    EXPECT_TRUE(moveItemWithoutReplacing(folder / "other.db", folder / "Support/other.db"));
}

} // namespace
