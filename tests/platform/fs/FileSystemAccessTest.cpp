#include "platform/fs/FileSystemAccess.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tarvello::platform {
namespace {

TEST(FileSystemAccessTest, ListsHiddenEntriesAndReportsTheListingsErrno) {
    testing::TemporaryFolder folder;
    std::ofstream(folder / ".hidden") << "x";
    folder.makeFolder("sub");
    SystemFileSystemAccess fileSystem;

    auto listing = fileSystem.listFolder(folder.path());
    ASSERT_TRUE(listing.succeeded());
    std::vector<std::string> names;
    for (const auto& entry : listing.entries) {
        names.push_back(entry.name);
    }
    EXPECT_THAT(names, ::testing::ElementsAre(".hidden", "sub"));

    EXPECT_EQ(fileSystem.listFolder(folder / "missing").error, ENOENT);
    EXPECT_EQ(fileSystem.listFolder(folder / ".hidden").error, ENOTDIR);
}

TEST(FileSystemAccessTest, AProbeOpenNeverBlocksAndReturnsTheErrno) {
    testing::TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    SystemFileSystemAccess fileSystem;

    EXPECT_EQ(fileSystem.openForAccessProbe(folder / "pipe"), 0); // no writer: still returns
    EXPECT_EQ(fileSystem.openForAccessProbe(folder.path()), 0);
    EXPECT_EQ(fileSystem.openForAccessProbe(folder / "dangling"), ENOENT);
    EXPECT_EQ(fileSystem.openForAccessProbe(""), EINVAL);

    auto link = fileSystem.linkStatus(folder / "dangling");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymbolicLink());
}

} // namespace
} // namespace tarvello::platform
